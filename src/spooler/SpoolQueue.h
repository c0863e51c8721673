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

#include <string>

#include "spooler/SpoolActions.h"

// Clears `jobPath`, then looks for the oldest eligible file and puts its full path
// there. Passed over: a file that a process holds open for writing (so a younger file
// may be picked while it is being written), a file nobody can probe that may still
// be written (see WriterSettle.h; this may wait up to kSettleSeconds), and a file
// printed in an earlier run that could not be deleted and has not changed since
// (PrintedJobs.h), or that could neither be deleted nor remembered. False (and
// `jobPath` empty) when the folder is missing or holds no eligible file.
bool FindOldestJob(std::string& jobPath);

// Reads and checks the stored printer settings (a bad value fails the run before any
// file is looked at), then prints and deletes the oldest eligible file (as
// FindOldestJob picks it) until none is left. The printer object, and with it the
// printing system, starts only once the first job is picked, and the settings are
// applied to it then, before that job's file is printed or deleted: a run that finds
// nothing to print never starts the printing system (nor asks it for its printers),
// and a printing system that cannot start, or a stored printer that it refuses,
// fails the run with every job file still waiting. Each job file is
// opened once, checked to be the file the listing saw, and read through that open; an
// entry swapped for a link or another file meanwhile is not printed (the next pick
// sees it as it is now). The folder's listing is kept from one job to the next while
// nothing but the run's own deletions changed the folder.
// A job's file is deleted even when the job raises; the exception then leaves the
// run and the files still waiting stay. A file that another process has opened for
// writing meanwhile is not deleted and not picked again in the same run. A file that
// cannot be deleted is remembered (PrintedJobs.h), reported to the exception log when
// logging is on, and not printed again while it stays unchanged. While that record
// cannot be kept, a job whose file could not be deleted (as far as can be told
// before) is not printed at all but left waiting, and the reason logged once per run.
// Kept, not deleted: a job that the printing system never took because it could not
// be reached or takes no job now (EPrinterUnavailable); the run still ends with that
// exception, and the next run prints the job. A stored printer missing from a printer
// list that lacks the printing system's printers (it did not answer) fails the run
// before any job rather than fall back to another (PrinterSettings.h).
void ProcessSpool();
