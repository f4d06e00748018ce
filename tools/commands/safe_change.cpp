// SafeChange: the copy beside the archive, the rename that puts it in the
// archive's place, and the removal of copies that stopped runs left behind.
#include "tools/commands/safe_change.h"

#include <filesystem>
#include "hostlib/path_forms.h"
#include "tools/commands/leftovers.h"
#include "tools/plan/safe_copy_names.h"
#include "tools/reader/change_record.h"
#include "tools/system/record_file.h"
#include "tools/system/failure_reasons.h"
#include "tools/system/system.h"

namespace pakcli {

namespace fs = std::filesystem;

SafeChange::SafeChange(ConsoleHost& host, const std::string& archive, ChangeWay way)
    : host_(host), way_(way), safe_(way != ChangeWay::InPlace), shown_(archive),
      archive_(FullPath(archive)) {
  // Through a link, the copy goes beside the file and replaces the file:
  // the link stays a link.
  std::error_code ec;
  if (fs::is_symlink(LocalPath(archive_), ec)) {
    const fs::path file = fs::canonical(LocalPath(archive_), ec);
    std::string ansi;
    if (!ec && AnsiPath(file, &ansi)) archive_ = ansi;
  }
  const std::string::size_type slash = archive_.find_last_of("/\\");
  folder_ = slash == std::string::npos ? std::string() : archive_.substr(0, slash + 1);
  name_ = archive_.substr(folder_.size());
  target_ = HostPath(archive_);
  RemoveLeftovers();
}

SafeChange::~SafeChange() {
  if (copy_.empty()) return;
  held_.RemoveAndRelease();
  KeepOnEnd(copy_);
}

Step SafeChange::Begin() { return MakeCopy(true, 0); }

Step SafeChange::BeginEmpty(std::uint64_t bytes) { return MakeCopy(false, bytes); }

Step SafeChange::MakeCopy(bool copyContents, std::uint64_t bytes) {
  if (!safe_) return Step::Done();
  // The plug-in is handed the copy, whose name is longer than the archive's.
  if (way_ == ChangeWay::SafeCopy && folder_.size() + NewSafeCopyName(name_).size() > PluginPathMost)
    return Step::Failed(shown_ + ": the copy beside it for --safe: " + PathTooLong());
  std::error_code ec;
  archiveExists_ = fs::exists(LocalPath(archive_), ec);
  if (archiveExists_) {
    // The copy would take the place of a file that the user may not write or
    // that is marked read-only, and lose that mark: refused as in place.
    const std::string why = WhyFileDoesNotOpen(archive_);
    if (!why.empty()) {
      host_.SayArchiveDoesNotOpen(shown_, why);
      return Step::Failed();
    }
    if (Step held = archiveHold_.Take(archive_); !held.done()) {
      host_.SayArchiveDoesNotOpen(shown_, held.say());
      return Step::Failed();
    }
  }
  const std::uintmax_t size =
      !copyContents ? bytes : archiveExists_ ? fs::file_size(LocalPath(archive_), ec) : 0;
  if (ec) return Step::Failed(archive_ + ": " + ec.message());
  // The host's own rule for free space; it tells why when it refuses.
  if (!host_.CheckFreeSpace(HostPath(folder_).c_str(), static_cast<double>(size), "pak --safe"))
    return Step::Failed();
  for (int attempt = 0; copy_.empty(); ++attempt) {
    const std::string copy = folder_ + NewSafeCopyName(name_);
    if (Step made = held_.Create(copy, archive_); made.done()) {
      copy_ = copy;
      RemoveOnEnd(copy_, false);
    } else if (attempt == 100 || !fs::exists(LocalPath(copy), ec)) {
      return Step::Failed("cannot make a copy of " + archive_ + " beside it: " + made.say());
    }
  }
  const Step copied = archiveExists_ && copyContents ? held_.CopyFrom(archiveHold_) : Step::Done();
  if (copied.stopped()) return Step::Stopped("stopped before anything was changed");
  if (!copied.done()) return Step::Failed("cannot copy " + archive_ + ": " + copied.say());
  target_ = HostPath(copy_);
  return Step::Done();
}

Step SafeChange::Finish(const Step& outcome, bool whole) {
  if (copy_.empty()) return outcome;
  if (!outcome.done() && !whole) {
    discarded_ = true;
    // What the command still has to say comes before what became of the copy.
    const Step said = host_.SayPending(outcome);
    host_.Say(way_ == ChangeWay::SafeCopy ? "the archive stays as it was (--safe)"
                                          : "the archive stays as it was");
    return said;
  }
  Step replaced = held_.Flush();
  if (replaced.done()) replaced = held_.ReplaceAndRelease(archive_, archiveExists_ ? &archiveHold_ : nullptr);
  if (!replaced.done()) {
    discarded_ = true;
    // The changed copy stays too when the archive is no longer at its name.
    if (!held_.leftAside().empty()) {
      const std::string said = "cannot put the changed copy in the place of " + archive_ + ": " + replaced.say() +
                               "; the archive is now " + held_.leftAside() + ", the changed copy " + copy_;
      KeepOnEnd(copy_);
      copy_.clear();
      return Step::Failed(said);
    }
    return Step::Failed("cannot put the changed copy in the place of " + archive_ + ": " + replaced.say() +
                        "; the archive stays as it was");
  }
  KeepOnEnd(copy_);
  copy_.clear();
  if (!held_.leftAside().empty())
    host_.Say("the archive was changed, but its old content stays in " + held_.leftAside() +
              ": it could not be removed (" + held_.leftAsideWhy() + ")");
  if (Step flushed = FlushFolder(folder_); !flushed.done())
    return Step::Failed("the archive was changed, but its folder could not be written to disk: " + flushed.say());
  return outcome;
}

void SafeChange::RemoveLeftovers() {
  for (const std::string& fileName : FileNamesStartingWith(folder_, SafeCopyPrefix(name_))) {
    if (!IsSafeCopyName(fileName, name_)) continue;
    const std::string path = folder_ + fileName;
    FileIdentity identity;
    const std::string size = IdentityOf(path, &identity) ? " (" + ShownSize(identity.size) + ")" : std::string();
    if (RemoveIfUnused(path))
      host_.Say("removed " + path + ", left behind by a --safe run that was stopped" + size);
  }
  // A record cut off while it was written: the change had not begun.
  const std::string halfRecord = folder_ + ChangeRecordName(name_) + ".new";
  if (RemoveIfUnused(halfRecord))
    host_.Say("removed " + halfRecord + ", a change record that was cut off while it was written");
}

}  // namespace pakcli
