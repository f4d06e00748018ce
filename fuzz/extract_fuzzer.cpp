// Fuzz target: extracts from an archive made of any bytes three ways (by a
// list of masks chosen from the input, by a selection of the top level, entry
// by entry), each into a fresh target and under the input's fault plan, and
// checks that nothing lands outside the target, that every file written holds
// an entry's data and that the masks choose the entries that the host's mask
// rule matches.
//
// Input: the archive's bytes, then the parameters, read from the end: the
// fault plan (fuzz_support.h), the number of masks (0: the mask "*" alone)
// and two bytes per mask (its kind, and the entry it is made from), and a
// byte whose bits put an empty item in front of the list or behind it, then
// the length of the target's path (0: as it is; else 180 to 259 characters,
// with a folder of 'L's inside the target).
#include <algorithm>
#include <cstdint>
#include <set>

#include "fuzz/fuzz_support.h"
#include "hostlib/wildcard_mask.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_invariants.h"
#include "tests/support/files.h"
#include "tests/support/plugin_api.h"

namespace fs = std::filesystem;

namespace {

// At most this many entries are extracted one by one per input.
constexpr std::size_t OneByOne = 3;

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string FileNameOf(const std::string& hostName) {
  const std::size_t slash = hostName.rfind('\\');
  return slash == std::string::npos ? hostName : hostName.substr(slash + 1);
}

// One mask of the list: fixed ones with '*', '?', ".*" and case, and masks
// made from the archive's own entries (their names, directories, extensions,
// in another case, with a '?' for a character), so that masks hit.
std::string MakeMask(std::uint8_t kind, std::uint8_t which, const ParsedArchive& archive) {
  static const char* const fixed[] = {"*",   "*.*", "*.txt", ".*",     "?",        "",
                                      "*.TXT", "??*", "*\\*", "__$UPDIR\\*", "*.", "*.b?n"};
  constexpr unsigned fixedCount = sizeof fixed / sizeof fixed[0];
  if (archive.entries.empty() || kind % 2 == 0) return fixed[(kind / 2) % fixedCount];
  const std::string host = HostForm(archive.entries[which % archive.entries.size()].name);
  const std::string file = FileNameOf(host);
  switch ((kind / 2) % 8) {
    case 0: return host;
    case 1: return Upper(host);
    case 2: return file;
    case 3: {
      const std::size_t slash = host.find('\\');
      return slash == std::string::npos ? host + "\\*" : host.substr(0, slash) + "\\*";
    }
    case 4: {
      const std::size_t dot = file.rfind('.');
      return dot == std::string::npos ? "*." : "*" + file.substr(dot);
    }
    case 5: {
      std::string mask = host;
      if (!mask.empty()) mask[which % mask.size()] = '?';
      return mask;
    }
    case 6: return host.substr(0, host.size() / 2) + "*";
    default: return "*" + Upper(file);
  }
}

struct MaskList {
  std::string text;                // as the host passes it
  std::vector<std::string> items;  // split at ';'
};

MaskList ChooseMasks(InputTail& tail, const ParsedArchive& archive) {
  MaskList list;
  const unsigned count = tail.Next() % 6;
  if (count == 0) {
    list.text = "*";
  } else {
    for (unsigned n = 0; n < count; ++n) {
      const std::uint8_t kind = tail.Next();
      const std::uint8_t which = tail.Next();
      list.text += (n ? ";" : "") + MakeMask(kind, which, archive);
    }
    const std::uint8_t edges = tail.Next();
    if (edges & 1) list.text = ";" + list.text;
    if (edges & 2) list.text += ";";
  }
  std::string item;
  for (char c : list.text + ";") {
    if (c == ';') {
      list.items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  return list;
}

// The archive forms of one mask item: '\' to '/' and "__$UPDIR" to "..",
// under either reading of the host strings; "__$UPDIR" at the end of an item
// that does not end the list may stay as it is.
std::vector<std::string> MaskForms(const std::string& item) {
  std::vector<std::string> forms = ArchiveForms(item, HostString::PackedName);
  std::string literal = item;
  for (char& c : literal)
    if (c == '\\') c = '/';
  if (std::find(forms.begin(), forms.end(), literal) == forms.end()) forms.push_back(literal);
  return forms;
}

// A mask in archive form, prepared as the host prepares it; one too long for
// the plug-in's buffer is left empty and matches nothing.
struct PreparedMask {
  explicit PreparedMask(const std::string& archiveMask) {
    CompileWildcardMask(slot, archiveMask.size() >= MAX_PATH ? "" : archiveMask.c_str());
  }
  char slot[MaskSlotSize];
};

bool MaskMatches(const PreparedMask& mask, const std::string& shown) {
  const std::size_t slash = shown.rfind('/');
  const int hasDot = shown.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
  return MatchWildcardMask(shown.c_str(), mask.slot, hasDot);
}

// What the masks may choose: for every reading of the items, the total size
// of the chosen entries; and every entry that some reading chooses.
struct MaskChoice {
  std::set<double> totals;
  std::vector<const ParsedEntry*> chosen;
};

MaskChoice ChooseByMasks(const MaskList& list, const ParsedArchive& archive) {
  std::vector<std::vector<PreparedMask>> forms;
  for (const std::string& item : list.items) {
    forms.emplace_back();
    for (const std::string& form : MaskForms(item)) forms.back().emplace_back(form);
  }
  std::vector<std::string> shownNames;
  for (const ParsedEntry& entry : archive.entries) shownNames.push_back(ShownForm(entry.name));
  MaskChoice choice;
  std::set<std::size_t> anyChosen;
  std::vector<std::size_t> pick(forms.size(), 0);
  for (;;) {
    double total = 0;
    for (std::size_t e = 0; e < archive.entries.size(); ++e) {
      const std::string& shown = shownNames[e];
      for (std::size_t k = 0; k < forms.size(); ++k) {
        if (MaskMatches(forms[k][pick[k]], shown)) {
          total += archive.entries[e].size;
          anyChosen.insert(e);
          break;
        }
      }
    }
    choice.totals.insert(total);
    std::size_t k = 0;
    while (k < pick.size() && ++pick[k] == forms[k].size()) pick[k++] = 0;
    if (k == pick.size()) break;
  }
  for (std::size_t e : anyChosen) choice.chosen.push_back(&archive.entries[e]);
  return choice;
}

// Every file below the target holds the data, or a prefix of the data, of
// one of the chosen entries.
std::vector<std::string> CheckFilesChosen(const std::string& target,
                                          const std::vector<const ParsedEntry*>& chosen) {
  std::vector<std::string> violations;
  const fs::path base = LocalPath(target);
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(base)) {
    if (!item.is_regular_file()) continue;
    const std::string contents = ReadLocalFile(item.path());
    if (contents.empty()) continue;
    bool found = false;
    for (const ParsedEntry* entry : chosen)
      found = found || (entry->dataInside && entry->data.compare(0, contents.size(), contents) == 0 &&
                        contents.size() <= entry->data.size());
    if (!found)
      violations.push_back("a file of " + std::to_string(contents.size()) +
                           " bytes holds no chosen entry's data");
  }
  return violations;
}

void CheckExtraction(FuzzWorkspace& workspace, const char* call, const std::string& bytes,
                     const TestHost& host, BOOL result, bool quietFalse) {
  Require(call, CheckHostAfterCall(host, result, quietFalse));
  Require(call, CheckReleased(workspace.archive));
  if (workspace.ArchiveBytes() != bytes) Require(call, {"an extraction changed the archive"});
  workspace.CheckOutside(call);
  Require(call, CheckExtractedFiles(workspace.target, bytes));
}

// A FALSE without a message of the plug-in's: the host said there is no room.
bool RefusedRoom(const FaultPlan& plan, const TestHost& host) {
  return plan.refuseFreeSpace && !host.freeSpaceQuestions.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzWorkspace workspace;
  InputTail tail(data, size);
  const FaultPlan plan = ReadFaultPlan(tail);
  // The masks are made from the entries of the bytes left once the plan and
  // the mask bytes are taken: read them from a copy first.
  InputTail probe = tail;
  (void)ChooseMasks(probe, ParsedArchive());
  const ParsedArchive parsed = ParseArchive(probe.Rest());
  const MaskList masks = ChooseMasks(tail, parsed);
  const std::uint8_t reach = tail.Next();
  const std::string bytes = tail.Rest();
  workspace.Reset(bytes);
  const PluginApi& api = Plugin();
  // The target as the host names it; every call writes below the workspace's
  // target, which the checks look at.
  const std::string target =
      HostPath(reach == 0 ? workspace.target : workspace.FolderOfLength(workspace.target, 180 + reach % 80));
  auto clearTarget = [&] {
    workspace.ClearTarget();
    if (reach != 0) workspace.FolderOfLength(workspace.target, 180 + reach % 80);
  };

  {
    TestHost host;
    const NotedHost noted(host);
    plan.ApplyTo(host);
    PlannedCall planned(plan);
    const BOOL result =
        api.UnpackWholeArchive(&host, workspace.hostArchive.c_str(), masks.text.c_str(), target.c_str());
    planned.End();
    const char* call = "extracting by masks";
    CheckExtraction(workspace, call, bytes, host, result, RefusedRoom(plan, host));
    const MaskChoice choice = ChooseByMasks(masks, parsed);
    if (!host.freeSpaceQuestions.empty() && choice.totals.count(host.freeSpaceQuestions[0].bytes) == 0)
      Require(call, {"the masks '" + masks.text + "' chose entries of " +
                     std::to_string(host.freeSpaceQuestions[0].bytes) +
                     " bytes, which no reading of them chooses"});
    Require(call, CheckFilesChosen(workspace.target, choice.chosen));
    clearTarget();
  }

  {
    // Every top-level item once: a directory where some entry goes deeper.
    Selection selection;
    std::set<std::pair<std::string, bool>> seen;
    for (const ParsedEntry& entry : parsed.entries) {
      const std::vector<std::string> parts = Components(entry.name);
      const std::pair<std::string, bool> item{HostForm(parts[0]), parts.size() > 1};
      if (seen.insert(item).second)
        selection.items.push_back({item.first, item.second, static_cast<double>(entry.size)});
    }
    TestHost host;
    const NotedHost noted(host);
    plan.ApplyTo(host);
    PlannedCall planned(plan);
    const BOOL result = api.UnpackArchive(&host, workspace.hostArchive.c_str(), target.c_str(), "",
                                          &Selection::Next, selection.Context());
    planned.End();
    CheckExtraction(workspace, "extracting the top level", bytes, host, result, RefusedRoom(plan, host));
    clearTarget();
  }

  for (std::size_t i = 0; i < parsed.entries.size() && i < OneByOne; ++i) {
    TestHost host;
    const NotedHost noted(host);
    plan.ApplyTo(host);
    const std::string path = HostForm(parsed.entries[i].name);
    PlannedCall planned(plan);
    const BOOL result = api.UnpackOneFile(&host, workspace.hostArchive.c_str(), path.c_str(), target.c_str());
    planned.End();
    // A name whose host form finds another entry first, or none, is a quiet FALSE.
    CheckExtraction(workspace, "extracting one entry", bytes, host, result, true);
    clearTarget();
  }
  return 0;
}
