// The console host's POSIX system calls of its changing paths, through one switch that a
// test arms from the environment: PAK_SYSTEM_FAULT=CALL:N:ERRNO[:persist] makes the Nth
// call named CALL (open, read, write, copy, truncate, lock, fsync, rename, unlink, and for
// the directory work mkdir, rmdir, stat) fail with errno ERRNO, once or from then on; each
// failed call appends "CALL N" to the file named by PAK_SYSTEM_FAULT_REPORT, so that a
// sweep knows a run reached it. The plug-in's own calls go through its platform layer and
// its own fault switch, never through here.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace pakcli::sys {

int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Read(int fd, void* buffer, size_t length, off_t offset);                 // pread
ssize_t Write(int fd, const void* buffer, size_t length);                        // write
ssize_t WriteAt(int fd, const void* buffer, size_t length, off_t offset);        // pwrite
ssize_t CopyRange(int in, loff_t* from, int out, size_t length);                 // copy_file_range
int Truncate(int fd, off_t length);                                              // ftruncate
int Flock(int fd, int operation);                                                // lock
int LockRange(int fd, struct ::flock* lock);                                              // lock: F_OFD_SETLK
// A lock of the whole file through `fd`, without waiting (through LockRange):
// F_WRLCK for the holder, F_RDLCK for a run that only asks whether it is held.
bool LockWhole(int fd, short type);
int Fsync(int fd);
int Rename(const char* from, const char* to);
int RenameNoReplace(const char* from, const char* to);                           // rename: renameat2
int Link(const char* from, const char* to);                                      // rename: link
int Unlink(const char* path);
int MakeDirectory(const char* path, mode_t mode);                                // mkdir
int RemoveDirectory(const char* path);                                           // rmdir
int Stat(const char* path, struct ::stat* info);                                 // stat
int LinkStat(const char* path, struct ::stat* info);                             // stat: lstat

}  // namespace pakcli::sys
