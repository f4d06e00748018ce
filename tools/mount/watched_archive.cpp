// WatchedArchive: versions of the archive read under a read lease where the
// system grants one (else checked against the file's attributes after every
// read), and the thread that withdraws a version when a writer comes.
#include "tools/mount/watched_archive.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archive/pak_format.h"
#include "tools/reader/archive_file.h"
#include "tools/reader/cut_off_change.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// How long a look at the file stands before the next operation looks again.
constexpr long long LookMilliseconds = 50;
// How long a writer may hold the file open before the mount reads it without
// a lease, each read then checked against the file's attributes: a program
// may keep an archive open for writing without writing.
constexpr long long WriterMilliseconds = 2000;

long long NowMilliseconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The signal by which the kernel says that a writer waits for the lease.
int LeaseSignal() { return SIGRTMIN + 1; }

StatIdentity IdentityOf(const struct stat& st) {
  StatIdentity identity;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modified = st.st_mtim;
  identity.changed = st.st_ctim;
  return identity;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// All `length` bytes at `offset`, or false.
bool ReadAll(int fd, void* buffer, std::size_t length, std::uint64_t offset) {
  char* out = static_cast<char*>(buffer);
  while (length > 0) {
    const ssize_t n = pread(fd, out, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    offset += static_cast<std::uint64_t>(n);
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool StatIdentity::operator==(const StatIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

ArchiveVersion::~ArchiveVersion() {
  if (fd_ >= 0) close(fd_);
}

void ArchiveVersion::Withdraw() {
  withdrawn_.store(true);
  std::unique_lock<std::shared_mutex> wait(readers_);
}

long ArchiveVersion::Read(std::uint32_t number, std::uint64_t offset, char* buffer,
                          std::size_t length) const {
  std::shared_lock<std::shared_mutex> reading(readers_);
  if (withdrawn_.load() || fd_ < 0) return -EIO;
  const MountNode& node = tree_->Node(number);
  if (offset >= node.size) return 0;
  const std::uint64_t left = node.size - offset;
  const std::size_t take = length < left ? length : static_cast<std::size_t>(left);
  // The tree holds only entries whose data lie inside the file.
  if (!ReadAll(fd_, buffer, take, node.offset + offset)) return -EIO;
  if (!leased_) {
    // Without a lease a writer is seen only afterwards: bytes read while the
    // file changed are not handed out.
    struct stat now {};
    if (fstat(fd_, &now) != 0 || !(IdentityOf(now) == identity_)) {
      withdrawn_.store(true);
      return -EIO;
    }
  }
  return static_cast<long>(take);
}

WatchedArchive::~WatchedArchive() {
  StopWatching();
  // The version's deleter takes leaseMutex_ and leased_, which go after it.
  current_.reset();
}

bool WatchedArchive::Open(const std::string& path, const std::string& ansiPath,
                          std::vector<LeftOutEntry>* leftOut, std::string* error) {
  path_ = path;
  ansiPath_ = ansiPath;
  std::shared_ptr<ArchiveVersion> version;
  switch (LoadVersion(false, &version, leftOut, error)) {
    case Load::Loaded:
      current_ = version;
      lastLook_ = NowMilliseconds();
      return true;
    case Load::Changing:
      *error = "another program changes it; try again when it is done";
      return false;
    case Load::Unusable:
      break;
  }
  return false;
}

void WatchedArchive::StartWatching() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, LeaseSignal());
  sigaddset(&signals, SIGIO);  // what the kernel sends when its queue of LeaseSignal overflows
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  watching_ = true;
  leaseThread_ = std::thread([this] { WatchLeases(); });
  // The version read before is replaced by one under a lease.
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<ArchiveVersion> version;
  std::vector<LeftOutEntry> leftOut;
  std::string error;
  if (LoadVersion(true, &version, &leftOut, &error) == Load::Loaded) Replace(version);
  else current_->Withdraw();  // changed meanwhile: looked at again at the next operation
}

void WatchedArchive::StopWatching() {
  if (!leaseThread_.joinable()) return;
  stop_.store(true);
  leaseThread_.join();
}

void WatchedArchive::WatchLeases() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, LeaseSignal());
  sigaddset(&signals, SIGIO);
  while (!stop_.load()) {
    const struct timespec wait {0, 200 * 1000 * 1000};
    siginfo_t info {};
    const int signal = sigtimedwait(&signals, &info, &wait);
    if (signal == LeaseSignal()) {
      LeaseBroken(info.si_fd);
    } else if (signal == SIGIO) {
      std::vector<int> all;
      {
        std::lock_guard<std::mutex> lock(leaseMutex_);
        for (const auto& leased : leased_) all.push_back(leased.first);
      }
      for (const int fd : all) LeaseBroken(fd);
    }
  }
}

void WatchedArchive::LeaseBroken(int fd) {
  std::shared_ptr<ArchiveVersion> version;  // let go of after the lock
  std::lock_guard<std::mutex> lock(leaseMutex_);
  const auto found = leased_.find(fd);
  if (found == leased_.end() || !(version = found->second.lock())) return;
  // The reads under way end with the old bytes, later ones fail; then the
  // writer may go on.
  version->Withdraw();
  fcntl(fd, F_SETLEASE, F_UNLCK);
}

WatchedArchive::Load WatchedArchive::LoadVersion(bool lease, std::shared_ptr<ArchiveVersion>* out,
                                                 std::vector<LeftOutEntry>* leftOut, std::string* error) {
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *error = errno == ENOENT ? "it does not exist" : std::string("it cannot be opened: ") + std::strerror(errno);
    return Load::Unusable;
  }
  // A leased descriptor is closed under leaseMutex_, so that its number is
  // known to the lease thread exactly while it is open.
  std::shared_ptr<ArchiveVersion> version(new ArchiveVersion(), [this](ArchiveVersion* v) {
    {
      std::lock_guard<std::mutex> lock(leaseMutex_);
      leased_.erase(v->fd_);
      if (v->fd_ >= 0) close(v->fd_);
      v->fd_ = -1;
    }
    delete v;
  });
  version->fd_ = fd;
  if (lease) {
    bool writerThere = false;
    {
      std::lock_guard<std::mutex> lock(leaseMutex_);
      leased_[fd] = version;
      if (fcntl(fd, F_SETSIG, LeaseSignal()) == 0 && fcntl(fd, F_SETOWN, getpid()) == 0 &&
          fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        version->leased_ = true;
      else {
        writerThere = errno == EAGAIN;  // another program has it open for writing
        leased_.erase(fd);              // else the system grants no lease here: checked after every read
      }
    }
    if (writerThere) {
      const long long now = NowMilliseconds();
      if (writerSince_ == 0) writerSince_ = now;
      if (now - writerSince_ < WriterMilliseconds) return Load::Changing;
    } else {
      writerSince_ = 0;
    }
  }
  if (fstat(fd, &version->file_) != 0 || !S_ISREG(version->file_.st_mode)) {
    *error = "it is not a regular file";
    return Load::Unusable;
  }
  version->identity_ = IdentityOf(version->file_);
  const std::uint64_t size = static_cast<std::uint64_t>(version->file_.st_size);
  ArchiveFile file;
  Step read = file.Read([fd](std::uint64_t offset, void* buffer, std::size_t length) {
    return ReadAll(fd, buffer, length, offset);
  }, size);
  if (read.done()) read = file.Readable();
  const bool readable = read.done();
  if (!readable) *error = read.say();
  // Read while a writer had it: neither verdict stands.
  struct stat after {};
  if (version->Withdrawn() ||
      (!version->leased_ && (fstat(fd, &after) != 0 || !(IdentityOf(after) == version->identity_))))
    return Load::Changing;
  if (!readable) return Load::Unusable;
  // A change in place that was cut off leaves the header naming places that
  // the change may have moved: the entries come from its record, those
  // intact where their bytes are now, those at risk not at all.
  const CutOffChange change = FindCutOffChange(ansiPath_);
  std::vector<pak::PakEntry> records;
  switch (change.found) {
    case FoundChange::UnderWay:
      return Load::Changing;  // a running pak changes it
    case FoundChange::Unreadable:
      leftOut->push_back(LeftOutEntry{"every entry", "the record of a change that was cut off cannot be read (" +
                                                         change.error + "), so any of them may hold wrong bytes"});
      break;
    case FoundChange::CutOff:
      if (change.verdicts.wholeByHeader) {
        records = file.records();
        break;
      }
      for (const EntryVerdict& verdict : change.verdicts.entries) {
        pak::PakEntry record = change.record.directory[verdict.record];
        if (verdict.state == EntryState::Intact) {
          record.offset.set(verdict.offset);
          records.push_back(record);
        } else if (verdict.state == EntryState::AtRisk) {
          leftOut->push_back(LeftOutEntry{TerminalText(std::string(record.name, pak::EntryNameLength(record))),
                                          std::string("a change of the archive was cut off: ") + verdict.why});
        }
      }
      break;
    case FoundChange::None:
    case FoundChange::OtherFile:
    case FoundChange::Completed:
      records = file.records();
      break;
  }
  version->tree_ = MountTree::Build(records, size, leftOut);
  if (version->Withdrawn()) return Load::Changing;
  *out = version;
  return Load::Loaded;
}

std::shared_ptr<ArchiveVersion> WatchedArchive::EmptyVersion(const StatIdentity& identity) {
  std::shared_ptr<ArchiveVersion> version(new ArchiveVersion());
  version->identity_ = identity;
  version->file_ = current_->file_;
  version->tree_ = MountTree::Empty();
  return version;
}

void WatchedArchive::Replace(std::shared_ptr<ArchiveVersion> next) {
  // Open files of the old version fail from now on: the kernel shares its
  // cache of a file between its opens, and an old open must not fill it
  // with old bytes under a new one.
  if (current_) current_->Withdraw();
  current_ = std::move(next);
}

std::shared_ptr<const ArchiveVersion> WatchedArchive::Current() {
  std::shared_ptr<ArchiveVersion> old;  // let go of after the lock
  std::lock_guard<std::mutex> lock(mutex_);
  const long long now = NowMilliseconds();
  if (now - lastLook_ < LookMilliseconds && !current_->Withdrawn()) return current_;
  if (now - lastLook_ < LookMilliseconds / 5) return current_;
  lastLook_ = now;
  struct stat st {};
  const StatIdentity seen = stat(path_.c_str(), &st) == 0 ? IdentityOf(st) : StatIdentity();
  if (!current_->Withdrawn() && seen == current_->identity_) return current_;
  std::shared_ptr<ArchiveVersion> next;
  std::vector<LeftOutEntry> leftOut;
  std::string error;
  old = current_;
  switch (LoadVersion(watching_, &next, &leftOut, &error)) {
    case Load::Loaded:
      Replace(next);
      break;
    case Load::Changing:
      break;
    case Load::Unusable:
      Replace(EmptyVersion(seen));
      break;
  }
  return current_;
}

}  // namespace pakcli
