// ExtractRecord: the entries of an extraction, call by call.
#include "tools/commands/extract_record.h"

#include <algorithm>

#include "tools/plan/extraction_plan.h"
#include "tools/system/system.h"

namespace pakcli {

// Resets only the state of one call; the delivered and not-delivered totals and deliveredAt_ carry
// over to the next.
void ExtractRecord::CallBegins() {
  entriesWritten_ = 0;
  writtenInCall_.clear();
}

void ExtractRecord::Written(const std::string& written, const std::string& shown) {
  ++entriesWritten_;
  if (trackDelivered_) writtenInCall_.emplace_back(written, shown);
}

void ExtractRecord::Moved(const std::string& target, const std::set<std::string>& stayed) {
  // Capped so that the unsigned subtraction below cannot wrap: 3 written with 5 stayed gives 3 not
  // moved, adding 0.
  const unsigned notMoved = static_cast<unsigned>(std::min<std::size_t>(stayed.size(), entriesWritten_));
  delivered_ += entriesWritten_ - notMoved;
  // Empty unless deliveries are tracked. emplace keeps the first entry recorded for a path.
  for (const auto& written : writtenInCall_)
    if (stayed.count(written.first) == 0)
      deliveredAt_.emplace(DiskNameKey(TrimmedHostPath(target) + "\\" + written.first), written.second);
  writtenInCall_.clear();
}

const std::string* ExtractRecord::DeliveredAt(const std::string& path) const {
  if (!trackDelivered_) return nullptr;
  // Must build its key as Moved does, through DiskNameKey, or earlier deliveries are missed.
  const auto earlier = deliveredAt_.find(DiskNameKey(path));
  return earlier == deliveredAt_.end() ? nullptr : &earlier->second;
}

}  // namespace pakcli
