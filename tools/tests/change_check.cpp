// change_check: the oracle of the console host's fault sweep, the plug-in sweep's own.
// `change_check BEFORE AFTER [NAME | +NAME=FILE]...` judges the archive AFTER against
// BEFORE as CheckArchiveChange does: every entry but the NAMEs keeps its bytes, the NAMEs
// are kept or gone, each +NAME is absent or holds the whole of FILE (in place of the
// entries of its name, which are kept or replaced), and nothing else is listed. Prints
// each violation; exit 1 when there is one.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/support/archive_invariants.h"

namespace {

bool ReadAll(const char* path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: change_check BEFORE AFTER [NAME...]\n");
    return 2;
  }
  std::string before, after;
  if (!ReadAll(argv[1], &before)) {
    std::fprintf(stderr, "change_check: cannot read %s\n", argv[1]);
    return 2;
  }
  if (!ReadAll(argv[2], &after)) {
    std::printf("the archive %s is gone\n", argv[2]);
    return 1;
  }
  std::set<std::string> removable;
  AllowedChange allowed;
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::size_t equals = argument.find('=');
    if (argument[0] != '+' || equals == std::string::npos) {
      removable.insert(ShownForm(argument));
      continue;
    }
    AllowedChange::File file{argument.substr(1, equals - 1), {}};
    if (!ReadAll(argument.c_str() + equals + 1, &file.data)) {
      std::fprintf(stderr, "change_check: cannot read %s\n", argument.c_str() + equals + 1);
      return 2;
    }
    allowed.added.push_back(file);
  }
  allowed.mayRemove = [&](const ParsedEntry& entry) { return removable.count(ShownForm(entry.name)) != 0; };
  allowed.mayReplace = [&](const ParsedEntry& entry) {
    for (const AllowedChange::File& file : allowed.added)
      if (SameNameIgnoringCase(file.name, entry.name)) return true;
    return false;
  };
  allowed.sameName = SameNameIgnoringCase;
  allowed.wholeReplacements = true;
  const std::vector<std::string> violations = CheckArchiveChange(before, after, allowed);
  if (violations.empty()) return 0;
  std::printf("%s\n", JoinViolations(violations).c_str());
  return 1;
}
