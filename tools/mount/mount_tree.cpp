// MountTree: the records' names split into components as the listing and
// extraction show them, then placed one path after another.
#include "tools/mount/mount_tree.h"

#include "tools/reader/shown_key.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

const char UpDirName[] = "__$UPDIR";

// The components under which extraction writes a stored name: those of its
// key (a leading or doubled separator names nothing, a stored '\' separates
// like '/'), a ".." before another component shown as "__$UPDIR" and a "."
// before one taken as the folder it stands in. The last component is kept
// as it is, also when it is empty, "." or "..".
std::vector<std::string> ShownComponents(const pak::PakEntry& record) {
  const std::string key = ShownKey(std::string(record.name, pak::EntryNameLength(record)));
  std::vector<std::string> components;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = key.find('/', start);
    std::string component = key.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (slash == std::string::npos) {
      components.push_back(std::move(component));
      return components;
    }
    if (component == "..") components.push_back(UpDirName);
    else if (component != ".") components.push_back(std::move(component));
    start = slash + 1;
  }
}

std::string Joined(const std::vector<std::string>& components) {
  std::string shown;
  for (const std::string& c : components) shown += (shown.empty() ? "" : "/") + TerminalText(c);
  return shown;
}

}  // namespace

MountTree::MountTree() {
  nodes_.emplace_back();
  nodes_[0].folder = true;
  byPath_.emplace("/", 0);
}

std::unique_ptr<MountTree> MountTree::Empty() {
  std::unique_ptr<MountTree> tree(new MountTree());
  tree->opened_.reset(new std::atomic<bool>[1]());
  return tree;
}

std::unique_ptr<MountTree> MountTree::Build(const std::vector<pak::PakEntry>& records, std::uint64_t fileSize,
                                            std::vector<LeftOutEntry>* leftOut) {
  std::unique_ptr<MountTree> tree(new MountTree());
  tree->nodes_.reserve(records.size() + 1);
  tree->byPath_.reserve(records.size() * 2);
  for (const pak::PakEntry& record : records) {
    const std::vector<std::string> components = ShownComponents(record);
    const std::string& last = components.back();
    // A name that no file can have here still shows its folders, as the
    // listing shows them.
    std::string reason;
    if (last.empty())
      reason = components.size() == 1 ? "its name is empty" : "its name ends with a separator, so it names no file";
    else if (last == "." || last == "..")
      reason = "'" + last + "' cannot name a file";
    else if (record.size.get() != 0 &&
             !pak::RangeInside(fileSize, record.offset.get(), record.size.get()))
      reason = "its data lies outside the archive file";
    if (tree->Place(components, record, reason.empty(), &reason)) continue;
    leftOut->push_back(LeftOutEntry{Joined(components), reason});
  }
  tree->opened_.reset(new std::atomic<bool>[tree->nodes_.size()]());
  return tree;
}

bool MountTree::Place(const std::vector<std::string>& components, const pak::PakEntry& record,
                      bool withFile, std::string* reason) {
  std::uint32_t parent = 0;
  std::string path;
  const std::size_t count = withFile ? components.size() : components.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const bool last = withFile && i + 1 == components.size();
    const std::string name = TerminalText(components[i]);
    path += "/" + name;
    const auto found = byPath_.find(path);
    if (found != byPath_.end()) {
      const MountNode& node = nodes_[found->second];
      if (last) {
        *reason = node.folder ? "the archive holds a folder of this name"
                              : "the archive holds this name twice; the mount shows its first entry";
        return false;
      }
      if (!node.folder) {
        *reason = "the archive holds a file of the name of its folder";
        return false;
      }
      parent = found->second;
      continue;
    }
    const std::uint32_t number = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
    MountNode& node = nodes_.back();
    node.name = name;
    node.folder = !last;
    if (last) {
      node.offset = record.offset.get();
      node.size = record.size.get();
      ++files_;
    } else {
      ++nodes_[parent].subfolders;
    }
    nodes_[parent].children.push_back(number);
    byPath_.emplace(path, number);
    parent = number;
  }
  return withFile;
}

std::uint32_t MountTree::Find(const char* path) const {
  const auto found = byPath_.find(path);
  return found == byPath_.end() ? None : found->second;
}

}  // namespace pakcli
