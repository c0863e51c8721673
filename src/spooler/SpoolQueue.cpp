#include "spooler/SpoolQueue.h"

#include <set>

#include "diagnostics/TopLevel.h"
#include "jobs/RasterJob.h"
#include "jobs/TextJob.h"
#include "platform/Exceptions.h"
#include "platform/FileSearch.h"
#include "platform/ModulePath.h"
#include "platform/PathUtils.h"
#include "platform/WriterProbe.h"
#include "spooler/PrinterSettings.h"

namespace {

// Later than any DOS date and time: 26 November 4637.
constexpr TDateValue kNoJobYet = 1000000.0;

// 1 January 1980, 00:00, as a file time: the first instant a DOS date can name.
constexpr std::uint64_t kFirstDosFileTime = 119'600'064'000'000'000;

// The oldest and newest stamps a DOS date and time can carry.
constexpr std::uint16_t kFirstDosDate = 0 << 9 | 1 << 5 | 1, kFirstDosTime = 0;
constexpr std::uint16_t kLastDosDate = 127 << 9 | 12 << 5 | 31, kLastDosTime = 23 << 11 | 59 << 5 | 29;

const std::string kTextJobExtension = ".TXT";

using PathSet = std::set<std::string>;

bool IsEligible(std::uint32_t attributes) { return attributes == (attributes & FILE_ATTRIBUTE_ARCHIVE); }

bool IsTextJob(const std::string& path) { return AnsiUpperCase(ExtractFileExt(path)) == kTextJobExtension; }

class SearchGuard {
 public:
  explicit SearchGuard(HFINDFILE search) : search_(search) {}
  ~SearchGuard() { FindClose(search_); }
  SearchGuard(const SearchGuard&) = delete;
  SearchGuard& operator=(const SearchGuard&) = delete;

 private:
  HFINDFILE search_;
};

// `passedOver`: files of this run that could not be deleted after their attempt.
bool FindOldestJobExcept(std::string& jobPath, const PathSet& passedOver) {
  jobPath.clear();
  bool found = false;
  TDateValue bound = kNoJobYet;
  WIN32_FIND_DATAA entry;
  const HFINDFILE search = FindFirstFileA(SpoolFolder() + "*.*", entry);
  if (search == nullptr) return false;
  SearchGuard guard(search);
  do {
    if (!IsEligible(entry.dwFileAttributes)) continue;
    const TDateValue stamp = JobTimeStamp(entry.ftLastWriteTime);
    if (stamp >= bound) continue;
    const std::string candidate = SpoolFolder() + entry.cFileName;
    if (passedOver.count(candidate) != 0 || HeldOpenForWriting(candidate)) continue;
    bound = stamp;
    jobPath = candidate;
    found = true;
  } while (FindNextFileA(search, entry));
  return found;
}

void PrintJob(const SpoolActions& actions, const std::string& jobPath) {
  if (IsTextJob(jobPath)) {
    actions.printTextJob(jobPath);
  } else {
    actions.printRasterJob(jobPath);
  }
}

// A file that another process holds open for writing cannot be deleted, as the
// system that share modes protect would refuse it. The deletion's outcome decides
// nothing but this: a file still there is left alone for the rest of the run instead
// of being printed over and over.
void DeleteJobFile(const SpoolActions& actions, const std::string& jobPath, PathSet& passedOver) {
  const bool deleted = !HeldOpenForWriting(jobPath) && actions.deleteFile(jobPath);
  if (!deleted && FileOrLinkExists(jobPath)) passedOver.insert(jobPath);
  ClearFaultCleanupFile();
}

void PrintAndDelete(const SpoolActions& actions, const std::string& jobPath, PathSet& passedOver) {
  SetFaultCleanupFile(jobPath);
  try {
    PrintJob(actions, jobPath);
  } catch (...) {
    DeleteJobFile(actions, jobPath, passedOver);
    throw;
  }
  DeleteJobFile(actions, jobPath, passedOver);
}

}  // namespace

SpoolActions DefaultSpoolActions() {
  return {ExecutablePath, LoadPrinterSettings, PrintTextJob, PrintRasterJob, DeleteFile};
}

SpoolActions& SpoolQueueActions() {
  static SpoolActions actions = DefaultSpoolActions();
  return actions;
}

std::string SpoolFolder() {
  const std::string executable = SpoolQueueActions().executablePath();
  if (!IsAbsolutePath(executable)) {
    throw Exception("The folder of the running program cannot be determined.");
  }
  return IncludeTrailingPathDelimiter(ExtractFilePath(executable) + "PRINT");
}

TDateValue JobTimeStamp(const FILETIME& lastWriteTime) {
  FILETIME local;
  FileTimeToLocalFileTime(lastWriteTime, local);
  std::uint16_t fatDate = 0, fatTime = 0;
  if (FileTimeToDosDateTime(local, fatDate, fatTime)) return DosDateTimeToDateTime(fatDate, fatTime);
  if (FileTimeValue(local) < kFirstDosFileTime) return DosDateTimeToDateTime(kFirstDosDate, kFirstDosTime);
  return DosDateTimeToDateTime(kLastDosDate, kLastDosTime);
}

bool FindOldestJob(std::string& jobPath) { return FindOldestJobExcept(jobPath, PathSet()); }

void ProcessSpool() {
  const SpoolActions& actions = SpoolQueueActions();
  actions.loadPrinterSettings();
  PathSet passedOver;
  std::string jobPath;
  while (FindOldestJobExcept(jobPath, passedOver)) PrintAndDelete(actions, jobPath, passedOver);
}
