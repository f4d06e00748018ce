// The plans of the two extraction calls, after the rules by which the plug-in
// chooses entries, and the forms its names take on the way.
#include "tools/extraction_plan.h"

#include <set>

#include "archive/name_conversion.h"
#include "hostlib/wildcard_mask.h"
#include "platform/platform.h"

namespace {

// Marks each entry whose name an earlier one of the plan has.
void MarkDuplicates(std::vector<PlannedEntry>* plan) {
  std::set<std::string> seen;
  for (PlannedEntry& planned : *plan) planned.duplicate = !seen.insert(planned.entry->name).second;
}

std::string Converted(const std::string& text, pak::HostPathVariant variant, bool endIsListEnd = true) {
  char out[MAX_PATH];
  const pak::ArchiveFormPath converted =
      pak::HostToArchivePath(text.c_str(), text.size(), variant, out, sizeof out, endIsListEnd);
  return converted.fits ? std::string(out, converted.length) : std::string();
}

std::string HostForm(const std::string& name, std::size_t from, std::size_t to,
                     pak::ArchiveToHostCopy copy) {
  char out[MAX_PATH * 2];
  const pak::StoredNamePart part{name.c_str(), name.c_str() + from, name.c_str() + to};
  pak::ArchiveToHostRules rules{};
  rules.copy = copy;
  // A stored name of at most 56 characters always fits.
  return pak::ArchiveToHostPath(part, out, sizeof out, rules, nullptr) ? std::string(out) : std::string();
}

}  // namespace

std::vector<PlannedEntry> PlanByMasks(const StoredArchive& reader, const std::string& masks) {
  // One slot per item between ';', each converted as a mask item.
  std::vector<std::vector<char>> slots;
  for (std::size_t start = 0;;) {
    const std::size_t end = masks.find(';', start);
    const std::string item = masks.substr(start, end == std::string::npos ? std::string::npos : end - start);
    slots.emplace_back(MaskSlotSize);
    CompileWildcardMask(slots.back().data(),
                        Converted(item, pak::HostPathVariant::MaskItem, end == std::string::npos).c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<PlannedEntry> plan;
  for (const StoredEntry& entry : reader.entries()) {
    int hasDot = 0;
    for (const char c : entry.name) hasDot = c == '/' ? 0 : c == '.' ? 1 : hasDot;
    for (const std::vector<char>& slot : slots) {
      if (MatchWildcardMask(entry.name.c_str(), slot.data(), hasDot)) {
        plan.push_back(PlannedEntry{&entry, 0, false});
        break;
      }
    }
  }
  MarkDuplicates(&plan);
  return plan;
}

std::vector<PlannedEntry> PlanBySelection(const StoredArchive& reader, const std::string& parent,
                                          const std::vector<ArchiveItem>& items) {
  const std::string base = Converted(CurrentPathOf(parent), pak::HostPathVariant::CurrentPath);
  std::vector<PlannedEntry> plan;
  for (const ArchiveItem& item : items) {
    const std::string combined = base + Converted(item.name, pak::HostPathVariant::SelectedName);
    for (const StoredEntry& entry : reader.entries()) {
      if (entry.name.compare(0, combined.size(), combined) != 0) continue;
      if (entry.name.size() == combined.size()) {
        plan.push_back(PlannedEntry{&entry, base.size(), false});
        break;
      }
      if (entry.name[combined.size()] == '/' && item.directory)
        plan.push_back(PlannedEntry{&entry, base.size(), false});
    }
  }
  MarkDuplicates(&plan);
  return plan;
}

std::string WrittenForm(const std::string& name, std::size_t from, std::size_t to) {
  return HostForm(name, from, to, pak::ArchiveToHostCopy::Writer);
}

std::string ListedForm(const std::string& name, std::size_t from, std::size_t to) {
  return HostForm(name, from, to, pak::ArchiveToHostCopy::Listing);
}
