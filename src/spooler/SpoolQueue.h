// The queue run: the eligible files of the spool folder, oldest first, each printed
// as a text or raster job and deleted once its print attempt is over.
//
// Eligible: a plain regular file (attribute word 0 or exactly the archive bit), so
// folders, links, FIFOs, devices, hidden and read-only files are never opened,
// printed or deleted. Order: the last-write time in local time at the two-second
// step of a DOS date and time; within one step, the directory search's order. Times
// before 1980 order as the oldest possible stamp, after 2107 as the newest.
// Kind: ".TXT" in any letter case is a text job; anything else is a raster job.
#pragma once

#include <functional>
#include <string>

#include "platform/FileTime.h"

// What the queue calls on its way. Tests replace these (SpoolQueueActions() returns
// the live set); by default they are the real routines.
struct SpoolActions {
  std::function<std::string()> executablePath;
  std::function<void()> loadPrinterSettings;
  std::function<void(const std::string&)> printTextJob;
  std::function<void(const std::string&)> printRasterJob;
  std::function<bool(const std::string&)> deleteFile;
};
SpoolActions& SpoolQueueActions();
SpoolActions DefaultSpoolActions();

// The folder "PRINT" beside the running executable, with a trailing delimiter, worked
// out anew at every call. Raises Exception when the system cannot name the executable
// (the queue never falls back to the current folder).
std::string SpoolFolder();

// The ordering stamp of a last-write time (UTC): a date value in local time at the
// two-second step, clamped to the DOS range (1980-01-01 00:00:00 .. 2107-12-31
// 23:59:58).
TDateValue JobTimeStamp(const FILETIME& lastWriteTime);

// Clears `jobPath`, then looks for the oldest eligible file and puts its full path
// there. A file that another process still holds open for writing is passed over,
// so a younger file may be picked while it is being written. False (and `jobPath`
// empty) when the folder is missing or holds no eligible file.
bool FindOldestJob(std::string& jobPath);

// Applies the stored printer settings once, then prints and deletes the oldest
// eligible file until none is left; the folder is searched afresh before every job.
// A job's file is deleted even when the job raises; the exception then leaves the
// run and the files still waiting stay. A file that another process has opened for
// writing meanwhile is not deleted; such a file, and one that cannot be deleted, is
// not picked again in the same run.
void ProcessSpool();
