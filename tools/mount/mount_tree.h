// The tree that pak mount shows of an archive: its folders and files by the
// names rule of the listing, each file with the place of its data.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/pak_format.h"

namespace pakcli {

struct MountNode {
  std::string name;            // one component, UTF-8 as the file system takes it; "" for the root
  bool folder = false;
  std::uint32_t offset = 0;    // a file's data in the archive
  std::uint32_t size = 0;
  std::uint32_t subfolders = 0;         // a folder's, for its link count
  std::vector<std::uint32_t> children;  // node numbers, in directory order of first appearance
};

// An entry that the tree leaves out, and why.
struct LeftOutEntry {
  std::string shown;   // its name as pak list shows it, UTF-8
  std::string reason;
};

class MountTree {
 public:
  static constexpr std::uint32_t None = 0xFFFFFFFFu;

  // The tree of the records of an archive of `fileSize` bytes, in directory order. A path that an
  // earlier record took keeps that record, as extraction keeps the first
  // entry of a name; every record that cannot be shown is named in *leftOut.
  static std::unique_ptr<MountTree> Build(const std::vector<pak::PakEntry>& records, std::uint64_t fileSize,
                                          std::vector<LeftOutEntry>* leftOut);
  // An empty folder: what the mount shows of an archive that is gone or broken.
  static std::unique_ptr<MountTree> Empty();

  // The node number of an absolute path in the mount ("/", "/maps/e1m1.bsp"),
  // or None.
  std::uint32_t Find(const char* path) const;
  const MountNode& Node(std::uint32_t number) const { return nodes_[number]; }
  std::size_t FileCount() const { return files_; }
  // True for the first open of a file in this tree, which tells the kernel
  // to drop what it cached of the file under an earlier tree.
  bool FirstOpen(std::uint32_t number) const { return !opened_[number].exchange(true); }

 private:
  MountTree();
  // Places the record's folders and, when `withFile`, the record as a file
  // behind them; false, with *reason set where it is not, when the file is
  // not placed.
  bool Place(const std::vector<std::string>& components, const pak::PakEntry& record, bool withFile,
             std::string* reason);

  std::vector<MountNode> nodes_;
  std::unordered_map<std::string, std::uint32_t> byPath_;  // "/a/b" -> node
  std::unique_ptr<std::atomic<bool>[]> opened_;
  std::size_t files_ = 0;
};

}  // namespace pakcli
