#include "spooler/WriterSettle.h"

#include <algorithm>
#include <limits>

#include "platform/FileTime.h"

namespace {

constexpr std::uint64_t kSettleTicks = std::uint64_t{kSettleSeconds} * kFileTimeTicksPerSecond;

// Unchanged since the last write, or since first seen when the last write lies in
// the future (a clock that differs from the file system's).
std::uint64_t DueOf(const TFileIdentity& identity, std::uint64_t now) {
  return std::min(FileTimeValue(identity.lastWriteTime), now) + kSettleTicks;
}

}  // namespace

void TWriterSettle::NewPass() {
  for (Seen& s : seen_) s.waiting = false;
}

TSettleAnswer TWriterSettle::Ask(const TFileIdentity& now, const FILETIME& time) {
  const std::uint64_t at = FileTimeValue(time);
  auto seen = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.identity.SameFile(now); });
  if (seen == seen_.end()) {
    if (DueOf(now, at) <= at && FileTimeValue(now.lastWriteTime) <= at) return saSettled;
    seen_.push_back({now, DueOf(now, at), false, true});
    return saWait;
  }
  if (!(seen->identity == now)) {
    if (seen->waitedFor) return saPassOver;
    *seen = {now, DueOf(now, at), false, true};
    return saWait;
  }
  seen->waiting = seen->due > at;
  return seen->waiting ? saWait : saSettled;
}

FILETIME TWriterSettle::NextDue() const {
  std::uint64_t due = std::numeric_limits<std::uint64_t>::max();
  for (const Seen& s : seen_)
    if (s.waiting) due = std::min(due, s.due);
  return MakeFileTime(due);
}

void TWriterSettle::Waited() {
  for (Seen& s : seen_) s.waitedFor = true;
}
