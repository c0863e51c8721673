/*
 * Tracks, per device and file index, the identity a file was first seen with and since when; each
 * pass calls NewPass, then Ask per file, then NextDue and Waited before looking again.
 */
#include "spooler/WriterSettle.h"

#include <algorithm>

namespace {

constexpr TMonotonicTime kSettleInterval = std::chrono::seconds(kSettleSeconds);

}  // namespace

void TWriterSettle::Observe(const TFileIdentity& identity, TMonotonicTime at) {
  watched_.try_emplace({identity.device, identity.fileIndex}, Watch{identity, at});
}

void TWriterSettle::NewPass() {
  for (auto& [key, watch] : watched_) watch.waiting = false;
}

TSettleAnswer TWriterSettle::Ask(const TFileIdentity& now, TMonotonicTime at) {
  // A known file whose identity changed restarts its watch from now, unless the queue already
  // waited for it, which passes it over.
  const auto [it, added] = watched_.try_emplace({now.device, now.fileIndex}, Watch{now, at});
  Watch& watch = it->second;
  if (!added && !(watch.identity == now)) {
    if (watch.waitedFor) return saPassOver;
    watch = {now, at};
  }
  // Seen at 1000 ms and asked at 2500 ms: 1500 < 2000, so saWait; asked at 3000 ms, it is settled.
  watch.waiting = at - watch.since < kSettleInterval;
  return watch.waiting ? saWait : saSettled;
}

TMonotonicTime TWriterSettle::NextDue() const {
  TMonotonicTime due = TMonotonicTime::max();
  for (const auto& [key, watch] : watched_)
    if (watch.waiting) due = std::min(due, watch.since + kSettleInterval);
  return due;
}

void TWriterSettle::Waited() {
  for (auto& [key, watch] : watched_) watch.waitedFor = true;
}
