// ServeMount on libfuse 3's path-based interface: every operation takes the
// version of the archive to show now, and an open file or folder keeps the
// version it was opened in.
#define FUSE_USE_VERSION 35
#include <fuse3/fuse.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "tools/mount/serve_mount.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// How long the kernel may keep names and attributes before it asks again:
// a change of the archive shows within a second.
constexpr double CacheSeconds = 0.5;

struct OpenNode {
  std::shared_ptr<const ArchiveVersion> version;
  std::uint32_t node;
};

WatchedArchive& Archive() { return *static_cast<WatchedArchive*>(fuse_get_context()->private_data); }

OpenNode* Opened(const fuse_file_info* fi) { return reinterpret_cast<OpenNode*>(fi->fh); }

// Folders r-x, files r--, with the archive file's owner and times.
void FillAttributes(const ArchiveVersion& version, const MountNode& node, struct stat* st) {
  std::memset(st, 0, sizeof *st);
  const struct stat& file = version.file();
  st->st_uid = file.st_uid;
  st->st_gid = file.st_gid;
  st->st_atim = file.st_atim;
  st->st_mtim = file.st_mtim;
  st->st_ctim = file.st_ctim;
  st->st_blksize = 128 * 1024;
  if (node.folder) {
    st->st_mode = S_IFDIR | 0555;
    st->st_nlink = 2 + node.subfolders;
  } else {
    st->st_mode = S_IFREG | 0444;
    st->st_nlink = 1;
    st->st_size = node.size;
    st->st_blocks = (static_cast<blkcnt_t>(node.size) + 511) / 512;
  }
}

// The kernel keeps its own choice of when a listing comes with attributes
// (at the start of each folder, and where files were looked up): measured
// against listings without them, tar and ls -R come out alike.
void* Init(fuse_conn_info*, fuse_config* config) {
  config->entry_timeout = CacheSeconds;
  config->attr_timeout = CacheSeconds;
  config->negative_timeout = 0;
  config->kernel_cache = 0;  // decided per open
  config->nullpath_ok = 1;   // reads and releases go by their handle
  return fuse_get_context()->private_data;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
  if (fi != nullptr && fi->fh != 0) {
    const OpenNode* open = Opened(fi);
    FillAttributes(*open->version, open->version->tree().Node(open->node), st);
    return 0;
  }
  const std::shared_ptr<const ArchiveVersion> version = Archive().Current();
  const std::uint32_t node = version->tree().Find(path);
  if (node == MountTree::None) return -ENOENT;
  FillAttributes(*version, version->tree().Node(node), st);
  return 0;
}

int OpenFolder(const char* path, fuse_file_info* fi) {
  std::shared_ptr<const ArchiveVersion> version = Archive().Current();
  const std::uint32_t node = version->tree().Find(path);
  if (node == MountTree::None) return -ENOENT;
  if (!version->tree().Node(node).folder) return -ENOTDIR;
  fi->fh = reinterpret_cast<std::uint64_t>(new OpenNode{std::move(version), node});
  return 0;
}

// A folder lists what it held when it was opened. Each item carries the
// offset of the next, so that the kernel asks for the rest when its buffer
// is full; and with attributes, the kernel keeps the names it is given
// (libfuse passes a listing made in one pass to the kernel without them),
// so that a walk over every file needs no look-up per file.
int ReadFolder(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* fi,
               fuse_readdir_flags flags) {
  const OpenNode* open = Opened(fi);
  const MountTree& tree = open->version->tree();
  const MountNode& folder = tree.Node(open->node);
  const fuse_fill_dir_flags plus = (flags & FUSE_READDIR_PLUS) != 0 ? FUSE_FILL_DIR_PLUS : static_cast<fuse_fill_dir_flags>(0);
  struct stat st {};
  // Items 0 and 1 are "." and "..", then the folder's children.
  const std::size_t count = folder.children.size() + 2;
  for (std::size_t item = offset < 0 ? 0 : static_cast<std::size_t>(offset); item < count; ++item) {
    const off_t next = static_cast<off_t>(item + 1);
    int full = 0;
    if (item < 2) {
      FillAttributes(*open->version, folder, &st);
      full = fill(buffer, item == 0 ? "." : "..", item == 0 ? &st : nullptr, next,
                  item == 0 ? plus : static_cast<fuse_fill_dir_flags>(0));
    } else {
      const MountNode& node = tree.Node(folder.children[item - 2]);
      FillAttributes(*open->version, node, &st);
      full = fill(buffer, node.name.c_str(), &st, next, plus);
    }
    if (full != 0) break;  // the rest at the next call
  }
  return 0;
}

int ReleaseFolder(const char*, fuse_file_info* fi) {
  delete Opened(fi);
  return 0;
}

int Open(const char* path, fuse_file_info* fi) {
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  std::shared_ptr<const ArchiveVersion> version = Archive().Current();
  const std::uint32_t node = version->tree().Find(path);
  if (node == MountTree::None) return -ENOENT;
  if (version->tree().Node(node).folder) return -EISDIR;
  // A version whose file a writer has open: its bytes are not what the
  // archive will hold.
  if (version->Withdrawn()) return -EIO;
  fi->keep_cache = version->tree().FirstOpen(node) ? 0 : 1;
  fi->fh = reinterpret_cast<std::uint64_t>(new OpenNode{std::move(version), node});
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  const OpenNode* open = Opened(fi);
  if (offset < 0) return -EINVAL;
  return static_cast<int>(open->version->Read(open->node, static_cast<std::uint64_t>(offset), buffer, size));
}

int Release(const char*, fuse_file_info* fi) {
  delete Opened(fi);
  return 0;
}

int StatFs(const char*, struct statvfs* st) {
  const std::shared_ptr<const ArchiveVersion> version = Archive().Current();
  std::memset(st, 0, sizeof *st);
  st->f_bsize = 4096;
  st->f_frsize = 4096;
  st->f_blocks = (static_cast<fsblkcnt_t>(version->file().st_size) + 4095) / 4096;
  st->f_files = version->tree().FileCount();
  st->f_namemax = 255;
  st->f_flag = ST_RDONLY;
  return 0;
}

// A mount option's value with ',' and '\' escaped, as libfuse reads options.
std::string OptionValue(const std::string& value) {
  std::string escaped;
  for (const char c : value) {
    if (c == ',' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

bool MountBuiltIn() { return true; }

Step ServeMount(WatchedArchive& archive, const MountRequest& request) {
  fuse_operations operations {};
  operations.init = Init;
  operations.getattr = GetAttr;
  operations.opendir = OpenFolder;
  operations.readdir = ReadFolder;
  operations.releasedir = ReleaseFolder;
  operations.open = Open;
  operations.read = Read;
  operations.release = Release;
  operations.statfs = StatFs;

  const std::string options = "ro,default_permissions,subtype=pak,fsname=" + OptionValue(request.archive);
  const char* argv[] = {"pak", "-o", options.c_str(), nullptr};
  fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
  fuse* const mount = fuse_new(&args, &operations, sizeof operations, &archive);
  fuse_opt_free_args(&args);
  if (mount == nullptr) {
    return Step::Failed(request.shownFolder + ": libfuse refused the mount's options");
  }
  if (fuse_mount(mount, request.mountPoint.c_str()) != 0) {
    fuse_destroy(mount);
    return Step::Failed(request.shownFolder + ": the system refused the mount (libfuse says why above)");
  }
  // The mount is in place: from here the caller of pak may use it.
  if (!request.foreground && fuse_daemonize(0) != 0) {
    fuse_unmount(mount);
    fuse_destroy(mount);
    return Step::Failed();
  }
  fuse_session* const session = fuse_get_session(mount);
  archive.StartWatching();
  const bool handlers = fuse_set_signal_handlers(session) == 0;
  fuse_loop_config loop {};
  loop.clone_fd = 0;
  loop.max_idle_threads = 10;
  const int served = fuse_loop_mt(mount, &loop);
  if (handlers) fuse_remove_signal_handlers(session);
  fuse_unmount(mount);
  archive.StopWatching();
  fuse_destroy(mount);
  // A signal that ends the loop (Ctrl-C in the foreground) is its number: an unmount like any other.
  return served >= 0 ? Step::Done() : Step::Failed();
}

}  // namespace pakcli
