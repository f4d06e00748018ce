// The archive under a mount: each version of the file read through a
// descriptor of its own, and the version that the mount shows, made anew
// when the file changes. A version that the file no longer holds is
// withdrawn: its reads fail, so that no reader gets bytes of another entry
// or a mix of two versions.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/mount/mount_tree.h"

namespace pakcli {

// The file as stat knows it; a change of any field is a change of the archive.
struct StatIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  struct timespec modified {};
  struct timespec changed {};
  bool operator==(const StatIdentity& other) const;
};

class ArchiveVersion {
 public:
  ArchiveVersion(const ArchiveVersion&) = delete;
  ArchiveVersion& operator=(const ArchiveVersion&) = delete;
  ~ArchiveVersion();

  const MountTree& tree() const { return *tree_; }
  // The archive file's attributes when this version was read: the mount
  // shows its owner and times on every node.
  const struct stat& file() const { return file_; }
  // Up to `length` bytes of file node `number` from `offset`: the count (0
  // at its end), or -EIO once the version is withdrawn or the bytes cannot
  // be read. Only bytes inside the entry, and so inside the file, are read.
  long Read(std::uint32_t number, std::uint64_t offset, char* buffer, std::size_t length) const;
  bool Withdrawn() const { return withdrawn_.load(); }

 private:
  friend class WatchedArchive;
  ArchiveVersion() = default;
  // Marks the version withdrawn and waits for the reads under way.
  void Withdraw();

  int fd_ = -1;
  // A read lease on fd_: the kernel tells us before any other opener may
  // write the file, and keeps it waiting until the lease is given back.
  bool leased_ = false;
  struct stat file_ {};
  StatIdentity identity_;
  std::unique_ptr<MountTree> tree_;
  mutable std::shared_mutex readers_;
  mutable std::atomic<bool> withdrawn_{false};
};

class WatchedArchive {
 public:
  ~WatchedArchive();

  // Reads the archive at `path` (a path on disk, UTF-8) once, without a lease:
  // false, with *error, when it is not a PAK archive whose directory lies
  // inside the file. The entries that the mount cannot show land in *leftOut.
  // `ansiPath` is the same path in the ANSI code page, by which pak finds the
  // record of a change beside the archive.
  bool Open(const std::string& path, const std::string& ansiPath, std::vector<LeftOutEntry>* leftOut,
            std::string* error);
  // In the process that serves the mount, before its threads start: takes
  // the lease's signal off every thread, starts the thread that gives leases
  // back when a writer comes, and reads the archive again under a lease.
  void StartWatching();
  void StopWatching();

  // The version to show now. The file is looked at again when the last look
  // is older than a moment or the version was withdrawn; a changed file is
  // read anew (while a writer still has it open, the withdrawn version stays,
  // its reads failing). A file that is gone or no longer a PAK shows as an
  // empty folder.
  std::shared_ptr<const ArchiveVersion> Current();

 private:
  enum class Load { Loaded, Changing, Unusable };
  Load LoadVersion(bool lease, std::shared_ptr<ArchiveVersion>* version,
                   std::vector<LeftOutEntry>* leftOut, std::string* error);
  std::shared_ptr<ArchiveVersion> EmptyVersion(const StatIdentity& identity);
  void Replace(std::shared_ptr<ArchiveVersion> next);
  void WatchLeases();
  void LeaseBroken(int fd);

  std::string path_;
  std::string ansiPath_;
  bool watching_ = false;
  std::mutex mutex_;  // current_ and the looks at the file
  std::shared_ptr<ArchiveVersion> current_;
  long long lastLook_ = 0;
  long long writerSince_ = 0;  // when a writer was first seen holding the file, or 0

  // The leased descriptors by number, under leaseMutex_, so that a lease is
  // never given back on a descriptor that has been closed and reused.
  std::mutex leaseMutex_;
  std::map<int, std::weak_ptr<ArchiveVersion>> leased_;
  std::atomic<bool> stop_{false};
  std::thread leaseThread_;
};

}  // namespace pakcli
