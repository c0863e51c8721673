// What a queue run calls on its way: the executable's path, the stored settings, the
// printer, the two kinds of job, the file system and the clock. Tests replace these
// through SpoolQueueActions(); by default they are the real routines.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/FileIdentity.h"
#include "platform/system/JobFile.h"
#include "spooler/PrinterSettings.h"

struct SpoolActions {
  std::function<std::string()> executablePath;
  // Reads and checks the stored printer settings, before the first search.
  std::function<StoredPrinterSettings()> loadPrinterSettings;
  // Starts the printer and applies those settings: once, when the first job has been
  // picked and before it is printed.
  std::function<void(const StoredPrinterSettings&)> startPrinter;
  std::function<void(const std::string&)> printTextJob;
  std::function<void(const std::string&)> printRasterJob;
  std::function<bool(const std::string&)> deleteFile;
  // Whether a file could be deleted, asked before a job prints (PathUtils.h).
  std::function<bool(const std::string&)> mayDeleteFile;
  // Opens a listed job file once for its whole print attempt (JobFile.h).
  std::function<std::unique_ptr<TJobFile>(const std::string& path, const TFileIdentity& listed)> openJobFile;
  // The monotonic clock and the wait of the settle rule for files nobody can probe
  // (WriterSettle.h); the system's clock, which may be stepped, is never used there.
  std::function<std::chrono::milliseconds()> monotonicClock;
  std::function<void(unsigned milliseconds)> sleep;
  // Keep the folder's listing between jobs while a folder watch says nothing but our
  // own deletions changed it; false reads the folder before every job.
  bool watchFolder = true;
};
// The live set, which the queue uses and tests change.
SpoolActions& SpoolQueueActions();
// The real routines.
SpoolActions DefaultSpoolActions();

// The folder "PRINT" beside the executable that `actions` name, with a trailing
// delimiter, worked out anew at every call. Raises Exception when the system cannot
// name the executable (the queue never falls back to the current folder).
std::string SpoolFolder(const SpoolActions& actions);
// The same for the live set.
std::string SpoolFolder();
