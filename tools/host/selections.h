// The selections handed to the plug-in: names inside the archive through a
// SelectionEnumerator, files on disk through a SourceEnumerator.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostapi/host_interface.h"
#include "hostlib/pausing_callbacks.h"
#include "tools/plan/archive_items.h"
#include "tools/plan/source_items.h"

namespace pakcli {

// Yields the names of archive items, relative to one current path; Next and Context()
// hand it to the plug-in.
class ArchiveSelection : public PausingSelectionEnumerator {
 public:
  explicit ArchiveSelection(const std::vector<ArchiveItem>& items) : items_(items) {}

 protected:
  const char* OnNext(int zero, int* directoryFlag, double* size) override;

 private:
  const std::vector<ArchiveItem>& items_;
  std::size_t next_ = 0;
};

// Yields the items of one group, directories flagged; Next and Context() hand it to the
// plug-in.
class SourceGroupSelection : public PausingSourceEnumerator {
 public:
  explicit SourceGroupSelection(const SourceGroup& group);

  // The item handed over last; null before the first.
  const SourceItem* Last() const;
  // The file handed over under `name`; null when there is none.
  const SourceItem* Find(const std::string& name) const;
  // The first file that cannot be opened for reading, as packing opens its
  // sources; null when every one opens.
  const SourceItem* FirstNotOpening() const;

 protected:
  const char* OnNext(int one, DWORD* unused, int* directoryFlag, double* size) override;

 private:
  const SourceGroup& group_;
  // Built at the first Find: a quiet add that goes well never needs it.
  mutable std::unordered_map<std::string, std::size_t> byName_;
  mutable bool indexed_ = false;
  std::size_t next_ = 0;
};

}  // namespace pakcli
