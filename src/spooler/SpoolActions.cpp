/*
 * Builds the real routines for a queue run, keeps one live set that the queue and tests share, and
 * works out the spool folder from the executable path that a set reports.
 */
#include "spooler/SpoolActions.h"

#include "jobs/RasterJob.h"
#include "jobs/TextJob.h"
#include "platform/Exceptions.h"
#include "platform/system/ModulePath.h"
#include "platform/PathUtils.h"
#include "platform/SysUtils.h"

namespace {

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
  // Built at the first call only; a change made through the returned reference holds for every
  // later run and SpoolFolder() call in the process.
  static SpoolActions actions = DefaultSpoolActions();
  return actions;
}

std::string SpoolFolder(const SpoolActions& actions) {
  const std::string executable = actions.executablePath();
  if (!IsAbsolutePath(executable)) {
    throw Exception("The folder of the running program cannot be determined.");
  }
  return IncludeTrailingPathDelimiter(ExtractFilePath(executable) + "PRINT");
}

std::string SpoolFolder() { return SpoolFolder(SpoolQueueActions()); }
