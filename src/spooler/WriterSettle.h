// When the system cannot tell whether anyone still writes a job file (a file of
// another user: JobFile.h, wsCannotTell), the queue takes the file as finished once
// its size and last-write time have stayed the same for kSettleSeconds: at once when
// its last write is that old already, otherwise after a wait of at most that long.
// A file that changes again after the queue has waited for it is passed over for the
// rest of the run, as a file held open for writing is; the next run takes it.
//
// This only narrows the window: a writer that pauses longer than the interval in the
// middle of a job cannot be told from one that has finished. Hosts that write as
// another user should write each job under another (or a hidden) name and rename it
// into the spool folder when it is complete.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/FileIdentity.h"

constexpr int kSettleSeconds = 2;

enum TSettleAnswer {
  saSettled,  // finished: print it
  saWait,     // may still be written: look again after NextDue()
  saPassOver  // still written after a wait: leave it for the next run
};

class TWriterSettle {
 public:
  // Starts a pass over the spool folder: only files answered saWait from here on
  // count for NextDue().
  void NewPass();

  // `now` is the file's identity as it is now; `time` the current time.
  TSettleAnswer Ask(const TFileIdentity& now, const FILETIME& time);

  // The earliest moment a file answered saWait in this pass may have settled; only
  // meaningful while one is waiting.
  FILETIME NextDue() const;

  // The queue has waited: a file answered saWait that changes from here on is passed
  // over.
  void Waited();

 private:
  struct Seen {
    TFileIdentity identity;
    std::uint64_t due;  // file time by which it has stayed unchanged for the interval
    bool waitedFor = false;
    bool waiting = false;  // answered saWait in this pass
  };
  std::vector<Seen> seen_;
};
