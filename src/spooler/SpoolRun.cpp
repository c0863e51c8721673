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
    : actions_(actions), folder_(SpoolFolder()), listing_(folder_, actions.watchFolder), printed_(folder_) {}

std::unique_ptr<PickedJob> TSpoolRun::Next() {
  relists_ = 0;
  for (;;) {
    const std::vector<SpoolEntry>& entries = listing_.NewestFirst();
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
  switch (settle_.Ask(file->Identity(), actions_.now())) {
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

void TSpoolRun::WaitForSettling() {
  const std::uint64_t due = FileTimeValue(settle_.NextDue());
  const std::uint64_t now = FileTimeValue(actions_.now());
  constexpr std::uint64_t kTicksPerMillisecond = 10'000;
  if (due > now) actions_.sleep(static_cast<unsigned>((due - now + kTicksPerMillisecond - 1) / kTicksPerMillisecond));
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
  listing_.Invalidate();
  if (!stillThere || !FileOrLinkExists(job.path)) return;
  passed_over_.insert(KeyOf(job.identity));
  if (beingWritten) return;
  printed_.Remember(job.identity);
  ReportUndeletable(job.path);
}

// Logged like any failure when logging is on, but the run goes on: the job printed.
void TSpoolRun::ReportUndeletable(const std::string& path) {
  ShowException(std::make_exception_ptr(EInOutError("Cannot delete file \"" + path + "\".")));
}
