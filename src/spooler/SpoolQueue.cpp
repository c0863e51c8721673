#include "spooler/SpoolQueue.h"

#include "jobs/RasterJob.h"
#include "jobs/TextJob.h"
#include "platform/Exceptions.h"
#include "platform/ModulePath.h"
#include "platform/PathUtils.h"
#include "platform/SysUtils.h"
#include "spooler/PrinterSettings.h"
#include "spooler/SpoolRun.h"

namespace {

// 1 January 1980, 00:00, as a file time: the first instant a DOS date can name.
constexpr std::uint64_t kFirstDosFileTime = 119'600'064'000'000'000;

// The oldest and newest stamps a DOS date and time can carry.
constexpr std::uint16_t kFirstDosDate = 0 << 9 | 1 << 5 | 1, kFirstDosTime = 0;
constexpr std::uint16_t kLastDosDate = 127 << 9 | 12 << 5 | 31, kLastDosTime = 23 << 11 | 59 << 5 | 29;

std::unique_ptr<TJobFile> OpenJobFile(const std::string& path, const TFileIdentity& listed) {
  return std::make_unique<TJobFile>(path, listed);
}

std::chrono::milliseconds MonotonicClock() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

SpoolActions DefaultSpoolActions() {
  return {ExecutablePath, ReadPrinterSettings, StartPrinter, PrintTextJob, PrintRasterJob, DeleteFile, MayDeleteFile,
          OpenJobFile,    MonotonicClock,      Sleep,        true};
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

bool FindOldestJob(std::string& jobPath) {
  jobPath.clear();
  TSpoolRun run(SpoolQueueActions());
  const std::unique_ptr<PickedJob> job = run.Next();
  if (job) jobPath = job->path;
  return job != nullptr;
}

void ProcessSpool() {
  const SpoolActions& actions = SpoolQueueActions();
  const StoredPrinterSettings settings = actions.loadPrinterSettings();
  TSpoolRun run(actions);
  std::unique_ptr<PickedJob> job = run.Next();
  if (!job) return;
  actions.startPrinter(settings);
  do {
    run.PrintAndDelete(*job);
  } while ((job = run.Next()));
}
