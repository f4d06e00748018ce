// SafeCopyPrefix, NewSafeCopyName and IsSafeCopyName.
#include "tools/plan/safe_copy_names.h"

#include <random>

namespace pakcli {

namespace {

// Builds the names of safe copies and recognises them again. Both directions go through
// SafeCopyPrefix and SuffixLength, but IsSafeCopyName spells out the allowed characters itself, so
// a change to SuffixCharacters must be made there too.
const char CopyMark[] = ".pak-safe-";
// The six characters behind the mark.
const char SuffixCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t SuffixLength = 6;

}  // namespace

std::string SafeCopyPrefix(const std::string& archiveName) { return "." + archiveName + CopyMark; }

std::string NewSafeCopyName(const std::string& archiveName) {
  static std::mt19937 random(std::random_device{}());
  // Both bounds are inclusive and sizeof counts the terminator: 37 - 2 = 35, the index of 'z'.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof SuffixCharacters - 2);
  std::string name = SafeCopyPrefix(archiveName);
  for (std::size_t i = 0; i < SuffixLength; ++i) name += SuffixCharacters[pick(random)];
  return name;
}

bool IsSafeCopyName(const std::string& fileName, const std::string& archiveName) {
  const std::string prefix = SafeCopyPrefix(archiveName);
  if (fileName.size() != prefix.size() + SuffixLength || fileName.compare(0, prefix.size(), prefix))
    return false;
  for (std::size_t i = prefix.size(); i < fileName.size(); ++i) {
    const char c = fileName[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace pakcli
