// One queue run's picks: the listing it keeps, the files it passed over, the settle
// rule's observations and the memory of printed files that could not be deleted.
// ProcessSpool and FindOldestJob are written over it.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/JobFile.h"
#include "spooler/PrintedJobs.h"
#include "spooler/SpoolActions.h"
#include "spooler/SpoolListing.h"
#include "spooler/WriterSettle.h"

// The job a pick chose, held open from the pick until its file is deleted.
struct PickedJob {
  std::string name, path;
  TFileIdentity identity;  // as opened (as listed when the open failed)
  std::unique_ptr<TJobFile> file;
};

class TSpoolRun {
 public:
  explicit TSpoolRun(const SpoolActions& actions);

  // The oldest eligible file, opened and checked, that nobody may still be writing;
  // null when none is left. May wait for a file nobody can probe to settle.
  std::unique_ptr<PickedJob> Next();

  // Prints the job and deletes its file, also when the job raises, unless the
  // printing system took no document (EPrinterUnavailable): the file then stays.
  void PrintAndDelete(PickedJob& job);

 private:
  using FileKey = std::pair<std::uint64_t, std::uint64_t>;  // device, file index
  enum class Choice { kTake, kSkip, kWait, kRelist };

  Choice Consider(const SpoolEntry& entry, std::unique_ptr<TJobFile>& file);
  void DeleteJobFile(PickedJob& job);
  void KeepJobFile(PickedJob& job);
  void ReportUndeletable(const std::string& path);
  bool PrintsOnce(const std::string& path, const TFileIdentity& identity);
  void ReportRecordFault();
  void ObserveListing(const std::vector<SpoolEntry>& entries);
  void WaitForSettling();

  const SpoolActions& actions_;
  std::string folder_;
  TSpoolListing listing_;
  TPrintedJobs printed_;
  TWriterSettle settle_;
  std::set<FileKey> passed_over_;  // for the rest of the run
  bool forgotten_ = false;         // the printed memory was matched with the folder
  bool record_fault_reported_ = false;
  int relists_ = 0;                // within the current pick
  int observedReads_ = 0;          // the listing's reads the settle rule has seen
};
