// The eligible entries of the spool folder, oldest first, kept from one pick to the
// next while the folder has not changed but for the job files this run deleted.
//
// Order: the ordering stamp (JobTimeStamp), then the directory search's order, so the
// first entry is the one a fresh search would pick. The folder is read again whenever
// the watch reports any other change, cannot watch at all, or the queue found an
// entry different from what the listing holds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/FileIdentity.h"
#include "platform/FileTime.h"

class TFolderWatch;

// The ordering stamp of a last-write time (UTC): a date value in local time at the
// two-second step, clamped to the DOS range (1980-01-01 00:00:00 .. 2107-12-31
// 23:59:58).
TDateValue JobTimeStamp(const FILETIME& lastWriteTime);

struct SpoolEntry {
  std::string name;  // within the spool folder
  TFileIdentity identity;
};

class TSpoolListing {
 public:
  // `watch`: keep the listing between picks while a folder watch allows it; false
  // reads the folder before every pick.
  TSpoolListing(std::string folder, bool watch);
  ~TSpoolListing();

  // The eligible entries, oldest LAST (so the oldest can be dropped cheaply); empty
  // when the folder is missing. Read afresh when anything may have changed.
  const std::vector<SpoolEntry>& NewestFirst();
  // This run deleted the job file `name`: it leaves the listing without a new read.
  void Removed(const std::string& name);
  // An entry was found to differ from the listing: read the folder at the next call.
  void Invalidate() { stale_ = true; }
  // How often the folder has been read (for measurements).
  int Reads() const { return reads_; }

 private:
  void Read();

  std::string folder_;
  std::unique_ptr<TFolderWatch> watch_;
  std::vector<SpoolEntry> entries_;
  bool stale_ = true;
  int reads_ = 0;
};
