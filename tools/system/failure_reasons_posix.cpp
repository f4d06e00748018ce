// The reasons on POSIX systems, from errno and the file's mode; "held" is the
// exclusive flock that the platform layer takes for opens without sharing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/ansi_names.h"
#include "tools/system/failure_reasons.h"

namespace pakcli {

namespace {

std::string Local(const std::string& path) { return posix_layer::AnsiToUtf8(path); }

std::string ReasonOf(int error, const char* permission) {
  if (error == EACCES || error == EPERM) return permission;
  if (error == EROFS) return "it is on a read-only file system";
  return std::strerror(error);
}

// Why `local` does not open for reading without sharing; empty when it does,
// or when it does not exist (then *found is false).
std::string WhyNotReading(const std::string& local, struct stat* info, bool* found) {
  *found = false;
  if (stat(local.c_str(), info) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
  *found = true;
  if (S_ISDIR(info->st_mode)) return "it is a folder";
  const int reading = open(local.c_str(), O_RDONLY | O_CLOEXEC);
  if (reading < 0) return ReasonOf(errno, "no permission to read it");
  const bool held = flock(reading, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(reading);
  return held ? "another program has it open" : std::string();
}

}  // namespace

std::string SystemErrorText(unsigned long code) { return std::strerror(static_cast<int>(code)); }

std::string WhyFileDoesNotRead(const std::string& path) {
  struct stat info;
  bool found;
  return WhyNotReading(Local(path), &info, &found);
}

std::string WhyFileDoesNotOpen(const std::string& path) {
  const std::string local = Local(path);
  struct stat info;
  bool found;
  const std::string whyNotReading = WhyNotReading(local, &info, &found);
  if (!whyNotReading.empty() || !found) return whyNotReading;
  const int writing = open(local.c_str(), O_RDWR | O_CLOEXEC);
  if (writing >= 0) {
    close(writing);
    return std::string();
  }
  if (errno == EACCES && (info.st_mode & 0222) == 0) return "the file is read-only";
  return ReasonOf(errno, "no permission to write it");
}

std::string WhyFolderTakesNoFile(const std::string& folder) {
  if (access(Local(folder).c_str(), W_OK | X_OK) == 0) return std::string();
  if (errno == ENOENT) return "the folder does not exist";
  return ReasonOf(errno, "the folder is not writable");
}

}  // namespace pakcli
