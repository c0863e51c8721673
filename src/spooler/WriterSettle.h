// When the system cannot tell whether anyone still writes a job file (a file of
// another user: JobFile.h, wsCannotTell), the queue takes the file as finished once
// two observations of its size and last-write time, at least kSettleSeconds apart,
// found them the same. The interval is measured on a monotonic clock: a step of the
// system's clock neither lengthens nor shortens it. The file's own times are never
// compared with any clock, since they may come from a file server whose clock differs
// from ours, or from a writer that sets them as it likes.
//
// A file is first observed when the folder's listing holds it, so every file of one
// listing is watched from the same moment and one wait serves them all, however many
// there are. A file that changes again after the queue has waited for it is passed
// over for the rest of the run, as a file held open for writing is; the next run
// takes it.
//
// This only narrows the window: a writer that pauses longer than the interval in the
// middle of a job cannot be told from one that has finished. Hosts that write as
// another user should write each job under another (or a hidden) name and rename it
// into the spool folder when it is complete.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/FileIdentity.h"

constexpr int kSettleSeconds = 2;

// A reading of a monotonic clock: time since some fixed moment, never stepped.
using TMonotonicTime = std::chrono::milliseconds;

enum TSettleAnswer {
  saSettled,  // finished: print it
  saWait,     // may still be written: look again after NextDue()
  saPassOver  // still written after a wait: leave it for the next run
};

class TWriterSettle {
 public:
  // The file was seen as `identity` at `at` (the folder's listing): the watch of a
  // file not watched yet starts here.
  void Observe(const TFileIdentity& identity, TMonotonicTime at);

  // Starts a pass over the spool folder: only files answered saWait from here on
  // count for NextDue().
  void NewPass();

  // `now` is the file's identity as it is now (through its open), `at` the time.
  TSettleAnswer Ask(const TFileIdentity& now, TMonotonicTime at);

  // The earliest moment a file answered saWait in this pass may have settled; only
  // meaningful while one is waiting.
  TMonotonicTime NextDue() const;

  // The queue has waited: a file answered saWait that changes from here on is passed
  // over.
  void Waited();

 private:
  using FileKey = std::pair<std::uint64_t, std::uint64_t>;  // device, file index
  struct Watch {
    TFileIdentity identity;
    TMonotonicTime since;  // first seen as `identity`
    bool waitedFor = false;
    bool waiting = false;  // answered saWait in this pass
  };
  std::map<FileKey, Watch> watched_;
};
