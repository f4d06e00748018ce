// The output of `pak list`: each record the plug-in hands over is formatted
// at once, as a line or as an element of one JSON array, and written out in
// large blocks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include "hostapi/host_interface.h"
#include "hostlib/pausing_callbacks.h"

namespace pakcli {

enum class ListingForm { Lines, Json };

class EntryFilter;

class ListingPrinter : public PausingHostDirectory {
 public:
  ListingPrinter(HostServices& host, ListingForm form, std::FILE* out);

  // Prints only the entries that `filter` takes (it must outlive the listing).
  void SetFilter(const EntryFilter* filter) { filter_ = filter; }

  // Ends the listing and writes what is still buffered; false when any
  // write failed.
  bool Finish();
  // True while no entry has been printed.
  bool printedNone() const { return empty_; }

  // The slots of HostDirectory, through the pausing slots.
 protected:
  void OnClearListing() override;
  BOOL OnAddFileRecord(const char* directory, HostFileRecord* record) override;

 private:
  struct Text {
    const char* text;
    std::size_t length;
  };

  char* Room(std::size_t most);
  static char* PutPath(char* out, Text folder, Text name);
  static char* PutJsonPath(char* out, Text folder, Text name);
  void Put(const char* text, std::size_t length);
  void WriteBuffer();

  HostServices& host_;
  ListingForm form_;
  std::FILE* out_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool empty_ = true;
  bool writeFailed_ = false;
  const EntryFilter* filter_ = nullptr;
};

}  // namespace pakcli
