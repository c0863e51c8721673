#include "spooler/SpoolRun.h"

#include <exception>
#include <vector>

#include "diagnostics/ExceptionLog.h"
#include "diagnostics/TopLevel.h"
#include "platform/Exceptions.h"
#include "platform/PathUtils.h"

namespace {

const std::string kTextJobExtension = ".TXT";

// Reads of the folder within one pick for files found changed since the listing.
constexpr int kMaxRelists = 8;

bool IsTextJob(const std::string& path) { return AnsiUpperCase(ExtractFileExt(path)) == kTextJobExtension; }

std::pair<std::uint64_t, std::uint64_t> KeyOf(const TFileIdentity& identity) {
  return {identity.device, identity.fileIndex};
}

}  // namespace

TSpoolRun::TSpoolRun(const SpoolActions& actions)
    : actions_(actions), folder_(SpoolFolder(actions)), listing_(folder_, actions.watchFolder), printed_(folder_) {}

std::unique_ptr<PickedJob> TSpoolRun::Next() {
  relists_ = 0;
  for (;;) {
    const std::vector<SpoolEntry>& entries = listing_.NewestFirst();
    ObserveListing(entries);
    if (!forgotten_) {
      forgotten_ = true;
      std::vector<TFileIdentity> listed;
      for (const SpoolEntry& entry : entries) listed.push_back(entry.identity);
      printed_.ForgetAllBut(listed);
    }
    settle_.NewPass();
    bool waiting = false;
    Choice choice = Choice::kSkip;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      std::unique_ptr<TJobFile> file;
      choice = Consider(*it, file);
      if (choice == Choice::kTake) {
        const bool opened = file->Result() == joOpen;
        if (opened && !PrintsOnce(folder_ + it->name, file->Identity())) continue;
        return std::make_unique<PickedJob>(
            PickedJob{it->name, folder_ + it->name, opened ? file->Identity() : it->identity, std::move(file)});
      }
      if (choice == Choice::kRelist) break;
      if (choice == Choice::kWait) waiting = true;
    }
    if (choice == Choice::kRelist) continue;
    if (!waiting) return nullptr;
    WaitForSettling();
  }
}

TSpoolRun::Choice TSpoolRun::Consider(const SpoolEntry& entry, std::unique_ptr<TJobFile>& file) {
  if (passed_over_.count(KeyOf(entry.identity)) != 0 || printed_.Contains(entry.identity)) return Choice::kSkip;
  file = actions_.openJobFile(folder_ + entry.name, entry.identity);
  switch (file->Result()) {
    case joFailed:
      return Choice::kTake;  // the job printer reports the open's error
    case joChanged:
      // Gone, or swapped for a link or another file since the listing: never this
      // one again, and the folder is read anew.
      passed_over_.insert(KeyOf(entry.identity));
      listing_.Invalidate();
      return Choice::kRelist;
    case joOpen:
      break;
  }
  // The same file, written since the listing (or its number given to a new file):
  // its place in the order may have changed. A file that keeps changing is left for
  // the next pick after a few reads.
  if (!(file->Identity() == entry.identity) && relists_ < kMaxRelists) {
    ++relists_;
    listing_.Invalidate();
    return Choice::kRelist;
  }
  switch (file->Writers()) {
    case wsNoWriter:
      return Choice::kTake;
    case wsWriting:
      return Choice::kSkip;  // asked again at the next pick
    case wsCannotTell:
      break;
  }
  switch (settle_.Ask(file->Identity(), actions_.monotonicClock())) {
    case saSettled:
      return Choice::kTake;
    case saWait:
      return Choice::kWait;
    case saPassOver:
      passed_over_.insert(KeyOf(entry.identity));
      break;
  }
  return Choice::kSkip;
}

// Every file of a fresh listing is watched from the moment the folder was read, so
// that one wait serves all the files of the listing, not one wait each.
void TSpoolRun::ObserveListing(const std::vector<SpoolEntry>& entries) {
  if (listing_.Reads() == observedReads_) return;
  observedReads_ = listing_.Reads();
  const TMonotonicTime now = actions_.monotonicClock();
  for (const SpoolEntry& entry : entries) settle_.Observe(entry.identity, now);
}

void TSpoolRun::WaitForSettling() {
  const TMonotonicTime due = settle_.NextDue();
  const TMonotonicTime now = actions_.monotonicClock();
  if (due > now) actions_.sleep(static_cast<unsigned>((due - now).count()));
  settle_.Waited();
}

void TSpoolRun::PrintAndDelete(PickedJob& job) {
  SetFaultCleanupFile(job.path);
  try {
    if (IsTextJob(job.path)) {
      actions_.printTextJob(job.path);
    } else {
      actions_.printRasterJob(job.path);
    }
  } catch (const EPrinterUnavailable&) {
    KeepJobFile(job);
    throw;
  } catch (...) {
    DeleteJobFile(job);
    throw;
  }
  DeleteJobFile(job);
}

// The printing system took no document: it could not be reached or takes no job now.
// The job is not at fault and was never printed, so its file stays for the next run,
// as every file after it does.
void TSpoolRun::KeepJobFile(PickedJob& job) {
  job.file.reset();
  ClearFaultCleanupFile();
}

// A file that another process holds open for writing cannot be deleted, as the
// system that share modes protect would refuse it; it is left alone for the rest of
// the run. An entry that no longer names the job's file is not touched. A job file
// that stays for any other reason is remembered across runs and reported.
void TSpoolRun::DeleteJobFile(PickedJob& job) {
  const bool opened = job.file->Result() == joOpen;
  const bool stillThere = !opened || job.file->StillNamedBy(job.path);
  const bool beingWritten = opened && stillThere && job.file->Writers() == wsWriting;
  job.file.reset();  // closed before the deletion, as the job printers close theirs
  bool deleted = false;
  if (stillThere && !beingWritten) deleted = actions_.deleteFile(job.path);
  ClearFaultCleanupFile();
  if (deleted) {
    listing_.Removed(job.name);
    return;
  }
  if (!stillThere || !FileOrLinkExists(job.path)) {
    listing_.Invalidate();
    return;
  }
  passed_over_.insert(KeyOf(job.identity));
  if (beingWritten) {
    listing_.Invalidate();
    return;
  }
  // The file stays as the listing saw it, passed over from now on: the listing holds
  // (read again per undeletable job, a folder of them would cost its size each).
  const bool remembered = printed_.Remember(job.identity);
  ReportUndeletable(job.path);
  if (!remembered) ReportRecordFault();
}

// A job that will print once: its file can be deleted afterwards, or failing that be
// remembered as printed. One that could be neither would print again at every run, so
// it is left in the folder, unprinted, until the record can be kept (or the file
// deleted) again.
bool TSpoolRun::PrintsOnce(const std::string& path, const TFileIdentity& identity) {
  if (actions_.mayDeleteFile(path) || printed_.CanRemember()) return true;
  passed_over_.insert(KeyOf(identity));
  ReportRecordFault();
  return false;
}

// Once per run: the reason stays the same for every job it holds back.
void TSpoolRun::ReportRecordFault() {
  if (record_fault_reported_) return;
  record_fault_reported_ = true;
  ShowException(std::make_exception_ptr(EInOutError("Cannot keep the record of printed jobs: " + printed_.Fault() +
                                                    ". Jobs whose files cannot be deleted are left unprinted.")));
}

// Logged like any failure when logging is on, but the run goes on: the job printed.
void TSpoolRun::ReportUndeletable(const std::string& path) {
  ShowException(std::make_exception_ptr(EInOutError("Cannot delete file \"" + path + "\".")));
}
