// The invariant checks shared by the fault sweep and the fuzz targets.
#include "tests/support/archive_invariants.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "archive/pak_format.h"
#include "tests/host/test_host.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

// A name as printable text: bytes outside ASCII's printable range as \xNN.
std::string Printable(const std::string& name) {
  // The loop reads bytes as unsigned char, so one above 0x7F neither passes as negative nor widens
  // to a long hex number: 0xE9 becomes \xE9. The backslash is escaped too, as \x5C, so an escape
  // in a message can't be confused with literal text of the name.
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}

std::string Describe(const ParsedEntry& entry) {
  return "entry '" + Printable(entry.name) + "' (offset " + std::to_string(entry.offset) +
         ", size " + std::to_string(entry.size) + ")";
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// True when `data` is `whole` or its beginning.
bool IsPrefixOf(const std::string& data, const std::string& whole) {
  // Empty data count as the beginning of anything, so a record of size 0 matches an added file of
  // its name whatever that file holds.
  return data.size() <= whole.size() && whole.compare(0, data.size(), data) == 0;
}

// An entry of size 0 reads nothing, so its data are known wherever it points.
bool Readable(const ParsedEntry& entry) { return entry.dataInside || entry.size == 0; }

// An empty record that lay outside the file before the call and lies where it
// was: a removal that stopped before it never reached it, and it reads nothing.
bool LeftWhereItWas(const ParsedEntry& entry, const ParsedArchive& was) {
  // Matches by name and offset rather than by position, since removing an earlier record shifts
  // the index of those behind it.
  return entry.size == 0 && std::any_of(was.entries.begin(), was.entries.end(), [&](const ParsedEntry& old) {
           return old.size == 0 && !old.dataInside && old.offset == entry.offset && old.name == entry.name;
         });
}

// The header, the directory and every non-empty entry: no two may share a byte,
// and every record lies inside the file unless it was left where it was.
void CheckAreas(const ParsedArchive& archive, const ParsedArchive& was,
                std::vector<std::string>* violations) {
  struct Area {
    // Ends are exclusive and 64 bits wide, because offset plus size can exceed 32 bits: 0xFFFFFFF0
    // + 0x20 must give 0x100000010, not wrap to 0x10 and hide an overlap.
    std::uint64_t start, end;
    std::string what;
  };
  std::vector<Area> areas{{0, pak::PakHeaderSize, "the header"}};
  // An empty directory occupies no bytes. Listed as an area it could be reported as overlapping
  // whatever surrounds its offset, which is also why entries of size 0 are left out below.
  if (archive.dirLength != 0)
    areas.push_back({archive.dirOffset, std::uint64_t{archive.dirOffset} + archive.dirLength,
                     "the directory"});
  for (const ParsedEntry& entry : archive.entries) {
    if (!entry.dataInside && !LeftWhereItWas(entry, was)) {
      violations->push_back(Describe(entry) + " lies outside the file of " +
                            std::to_string(archive.fileSize) + " bytes");
    } else if (entry.size != 0) {
      areas.push_back({entry.offset, std::uint64_t{entry.offset} + entry.size, Describe(entry)});
    }
  }
  // The stable sort keeps the header first among areas starting at 0, so an entry at offset 0 is
  // reported as overlapping the header and not the other way round.
  std::stable_sort(areas.begin(), areas.end(),
                   [](const Area& a, const Area& b) { return a.start < b.start; });
  // Comparing with the direct neighbour alone would miss overlaps. With areas 100-200, 110-120 and
  // 150-160, the last is clear of the second but lies within the first, which is still the
  // furthest.
  std::size_t furthest = 0;  // the area that ends last among those before
  for (std::size_t i = 1; i < areas.size(); ++i) {
    // Areas that merely touch are fine: one ending at 100 and the next starting at 100 share no
    // byte.
    if (areas[i].start < areas[furthest].end)
      violations->push_back(areas[i].what + " overlaps " + areas[furthest].what);
    if (areas[i].end > areas[furthest].end) furthest = i;
  }
}

}  // namespace

// Collects a component in `part` and moves it to `shown` at each separator, dropping it when
// empty. The last component is appended even when empty, so "a//b\c" gives "a/b/c" and "/a" gives
// "a", while "a/" keeps its final separator.
std::string ShownForm(const std::string& name) {
  std::string shown;
  std::string part;
  for (const char c : name) {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (!part.empty()) shown += part + "/";
    part.clear();
  }
  return shown + part;
}

// The length -1 makes the comparison stop at the terminator. A failed CompareStringA returns 0,
// which is not CSTR_EQUAL, so a failure reads as different names.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  const std::string shownA = ShownForm(a);
  const std::string shownB = ShownForm(b);
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, shownA.c_str(), -1, shownB.c_str(), -1) ==
         CSTR_EQUAL;
}

// After checking the shape of the new file, this counts its records by name and bytes and
// subtracts what the old archive explains: first the entries that must stay, then replacements for
// those that are gone, then removable entries that stayed. The order matters, since an earlier
// pass has the stronger claim to a record. What remains must come from an added file.
std::vector<std::string> CheckArchiveChange(std::string_view before, std::string_view after,
                                            const AllowedChange& allowed) {
  std::vector<std::string> violations;
  if (after == before) return violations;

  const ParsedArchive was = ParseArchive(before);
  // Empty bytes before the call are exempt, so a call may create an archive where there was none.
  // The checks go on after this violation, because the new bytes can still be judged.
  if (!before.empty() && !was.valid)
    violations.push_back("the call changed a file of " + std::to_string(before.size()) +
                         " bytes that does not open as an archive");
  const ParsedArchive now = ParseArchive(after);
  if (!now.valid) {
    violations.push_back("the changed file of " + std::to_string(after.size()) +
                         " bytes does not open as an archive");
    // Without a valid header and directory there are no areas or records worth comparing, so
    // further violations would only be noise.
    return violations;
  }
  // The plug-in writes whole records; a partial directory it did not touch stays.
  const bool sameDirectory = was.valid && now.dirOffset == was.dirOffset && now.dirLength == was.dirLength;
  if (now.dirLength % pak::PakEntrySize != 0 && !sameDirectory)
    violations.push_back("the directory length " + std::to_string(now.dirLength) +
                         " is not a whole number of records");
  CheckAreas(now, was, &violations);

  // The records after the call, by name and bytes; each one found for an
  // entry from before is taken out, and what is left must have been added.
  std::map<std::pair<std::string, std::string>, int> listed;
  // Counts instead of a set keep duplicates apart: two identical records give 2, and losing one of
  // them is noticed. An unreadable record is skipped here because CheckAreas has already reported
  // it.
  for (const ParsedEntry& entry : now.entries)
    if (Readable(entry)) ++listed[{entry.name, entry.data}];

  // Calling an empty std::function throws, so this and the next two lambdas test it first. An
  // unset permission permits nothing, and an unset `sameName` means exact comparison.
  auto removable = [&](const ParsedEntry& entry) {
    return allowed.mayRemove && allowed.mayRemove(entry);
  };
  auto replaceable = [&](const ParsedEntry& entry) {
    return allowed.mayReplace && allowed.mayReplace(entry);
  };
  auto sameName = [&](const std::string& a, const std::string& b) {
    return allowed.sameName ? allowed.sameName(a, b) : a == b;
  };
  auto isAdded = [&](const std::pair<std::string, std::string>& key) {
    return std::any_of(allowed.added.begin(), allowed.added.end(), [&](const AllowedChange::File& file) {
      return sameName(file.name, key.first) && IsPrefixOf(key.second, file.data);
    });
  };
  // With `wholeReplacements` a truncated copy is no replacement: for a new file "abcdef", a record
  // holding "abc" satisfies isAdded but not this.
  auto isReplacement = [&](const std::pair<std::string, std::string>& key) {
    if (!allowed.wholeReplacements) return isAdded(key);
    return std::any_of(allowed.added.begin(), allowed.added.end(), [&](const AllowedChange::File& file) {
      return sameName(file.name, key.first) && key.second == file.data;
    });
  };
  std::vector<const ParsedEntry*> replaced;  // gone with their bytes: a replacement must be listed
  // One added record replaces every record of its name: several replaced
  // entries of one name may share it. A replaceable entry listed with bytes
  // that are also its replacement's may be that record, kept or new: the
  // listing shows the same either way.
  std::set<std::pair<std::string, std::string>> replacements;
  for (const ParsedEntry& entry : was.entries) {
    // Removable entries wait for the last pass. Handled here, one could use up the only record
    // that an identical entry which must stay depends on.
    if (removable(entry)) continue;
    // The bytes of such an entry are unknown, so nothing can show that they survived. A changed
    // archive is therefore a violation unless the entry was removable.
    if (!Readable(entry)) {
      violations.push_back(Describe(entry) +
                           " lay outside the file, yet the call changed the archive");
      continue;
    }
    auto found = listed.find({entry.name, entry.data});
    if (found == listed.end() || found->second == 0) {
      if (replaceable(entry)) {
        replaced.push_back(&entry);
      } else {
        violations.push_back(Describe(entry) + " is no longer listed with its bytes");
      }
      continue;
    }
    // Noted before the count drops, so the record can still serve as a replacement at 0. Say "a"
    // was listed with X and with Y, and the added "a" holds X: a single "a" with X left over
    // satisfies the first entry here and the second in the next loop.
    if (replaceable(entry) && isReplacement(found->first)) replacements.insert(found->first);
    --found->second;
  }
  // Runs only after every entry that kept its bytes has taken its record, so a replaced entry
  // can't claim one of those unless it was noted as a possible replacement.
  for (const ParsedEntry* entry : replaced) {
    auto replacement = std::find_if(listed.begin(), listed.end(), [&](const auto& item) {
      return (item.second > 0 || replacements.count(item.first) != 0) &&
             sameName(entry->name, item.first.first) && isReplacement(item.first);
    });
    if (replacement == listed.end()) {
      violations.push_back(Describe(*entry) + " is listed neither with its bytes nor replaced" +
                           (allowed.wholeReplacements ? " by the whole new file" : ""));
      continue;
    }
    // The insert succeeds only the first time a record is used. Three replaced entries sharing one
    // record thus lower its count once, and one noted in the first pass, already counted there, is
    // not lowered again.
    if (replacements.insert(replacement->first).second) --replacement->second;
  }
  // A removable entry may be gone or still there, so a missing one is no violation. One still
  // listed takes its record out, or it would look like an unexplained addition below.
  for (const ParsedEntry& entry : was.entries) {
    if (!removable(entry) || !Readable(entry)) continue;
    auto found = listed.find({entry.name, entry.data});
    if (found != listed.end() && found->second > 0) --found->second;
  }

  // Reports once per distinct name and bytes, however many copies are left.
  for (const auto& left : listed) {
    if (left.second <= 0) continue;
    const std::pair<std::string, std::string>& key = left.first;
    if (!isAdded(key))
      violations.push_back("entry '" + Printable(key.first) + "' of " +
                           std::to_string(key.second.size()) +
                           " bytes appeared, and no added file explains it");
  }
  return violations;
}

std::vector<std::string> CheckReleased(const std::string& archivePath) {
  std::vector<std::string> violations;
  if (!FileExists(archivePath)) return violations;
  DWORD openError = 0;
  if (!OpenableExclusively(archivePath, &openError))
    violations.push_back("the archive cannot be opened exclusively again (error " +
                         std::to_string(openError) + ")");
#ifdef __linux__
  std::error_code error;
  // The links in /proc/self/fd hold absolute, resolved paths, so a relative path or one through a
  // symbolic link has to be resolved before it can compare equal.
  const fs::path archive = fs::weakly_canonical(LocalPath(archivePath), error);
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code linkError;
    // The link is read first and the error tested after it, since `linkError` is set by that call.
    // A descriptor whose link can't be read is passed over.
    if (fs::read_symlink(fd.path(), linkError) == archive && !linkError)
      violations.push_back("descriptor " + fd.path().filename().string() +
                           " still refers to the archive");
  }
  std::ifstream maps("/proc/self/maps");
  const std::string name = archive.string();
  for (std::string line; std::getline(maps, line);) {
    const std::size_t at = line.find(name);
    if (at == std::string::npos) continue;
    const std::size_t behind = at + name.size();
    // The path must end where the match ends: "/t/a.pak" is also found in a line for
    // "/t/a.pak.tmp", which is another file. A space is accepted because Linux appends "
    // (deleted)" to the path of an unlinked file.
    if (behind == line.size() || line[behind] == ' ')
      violations.push_back("a view of the archive is still mapped: " + line);
  }
#endif
  return violations;
}

std::vector<std::string> CheckNoDescriptorBelow(const std::string& root) {
  std::vector<std::string> violations;
#ifdef __linux__
  namespace fs = std::filesystem;
  std::error_code error;
  // The closing slash limits matches to what lies below the root: "/t/out/" matches "/t/out/x" but
  // not "/t/out2/x" or a descriptor on the root itself.
  const std::string below = fs::weakly_canonical(root, error).string() + "/";
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code linkError;
    const std::string target = fs::read_symlink(fd.path(), linkError).string();
    if (!linkError && target.compare(0, below.size(), below) == 0)
      violations.push_back("descriptor " + fd.path().filename().string() + " is still open on " +
                           target.substr(below.size()));
  }
#else
  (void)root;
#endif
  return violations;
}

std::vector<std::string> CheckNothingOutside(const std::string& root,
                                             const std::vector<std::string>& allowed) {
  std::vector<std::string> violations;
  const fs::path base = LocalPath(root);
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(base)) {
    const std::string relative = item.path().lexically_relative(base).generic_string();
    const bool inside = std::any_of(allowed.begin(), allowed.end(), [&](const std::string& place) {
      // For the allowed place "out/a", the paths "out/a", "out/a/b" and "out" pass in that order
      // of tests, while "out/ab" and "out/c" fail because the slash is part of the comparison.
      return relative == place || StartsWith(relative, place + "/") ||
             StartsWith(place, relative + "/");
    });
    if (!inside) violations.push_back("'" + Printable(relative) + "' lies outside the target");
  }
  return violations;
}

std::vector<std::string> CheckExtractedFiles(const std::string& target,
                                             const std::string& archiveBytes) {
  std::vector<std::string> violations;
  const ParsedArchive archive = ParseArchive(archiveBytes);
  const fs::path base = LocalPath(target);
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(base)) {
    if (!item.is_regular_file()) continue;
    const std::string contents = ReadLocalFile(item.path());
    // An empty file needs its own exit, as an archive without any entry inside the file would
    // offer nothing to match it against.
    if (contents.empty()) continue;
    const bool fromEntry =
        std::any_of(archive.entries.begin(), archive.entries.end(), [&](const ParsedEntry& entry) {
          // Only the contents are compared, with every entry in turn. A file holding the data of a
          // different entry than its name suggests passes this check.
          return entry.dataInside && IsPrefixOf(contents, entry.data);
        });
    if (!fromEntry)
      violations.push_back("'" + Printable(item.path().lexically_relative(base).generic_string()) +
                           "' holds " + std::to_string(contents.size()) +
                           " bytes that are no entry's data");
  }
  return violations;
}

std::vector<std::string> CheckHostAfterCall(const TestHost& host, BOOL result, bool quietFalse) {
  std::vector<std::string> violations;
  // BOOL is an integer type, so a value such as 2 would pass as true in a condition and go
  // unnoticed without this comparison.
  if (result != TRUE && result != FALSE)
    violations.push_back("the result " + std::to_string(result) + " is neither TRUE nor FALSE");
  // Compares totals only, so the order in which displays were opened and closed plays no part.
  if (host.progressCaptions.size() != host.endProgressCount)
    violations.push_back(std::to_string(host.progressCaptions.size()) +
                         " progress displays opened, " + std::to_string(host.endProgressCount) +
                         " closed");
  if (host.OutstandingAllocations() != 0)
    violations.push_back(std::to_string(host.OutstandingAllocations()) +
                         " blocks from AllocMemory were not given back");
  std::vector<std::string> errors;
  for (const ShownMessage& message : host.messages)
    if (message.style == StyleError) errors.push_back("'" + Printable(message.text) + "'");
  if (errors.size() > 1) {
    std::string list;
    for (const std::string& error : errors) list += (list.empty() ? "" : ", ") + error;
    violations.push_back(std::to_string(errors.size()) + " error messages: " + list);
  }
  // A message of any style satisfies this, not just an error.
  if (result == FALSE && host.messages.empty() && !quietFalse)
    violations.push_back("FALSE without any message");
  return violations;
}

// Each violation ends in a newline, and an empty list gives an empty text.
std::string JoinViolations(const std::vector<std::string>& violations) {
  std::string text;
  for (const std::string& line : violations) text += line + "\n";
  return text;
}
