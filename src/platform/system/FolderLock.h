// The lock that keeps the queue runs of one spool folder apart, whoever runs them and
// from whatever environment. It is a write lock on a hidden file in the spool folder
// (".kestrin.lock"), so that only a process that may change that folder (a process
// the spool folder lets write there; the queue must delete its jobs) can take or hold
// it: merely reading the installation gives no way to keep the spooler out. The file
// is created on first use and stays, holding nothing; the system gives the lock up
// when the holding process ends.
//
// Linux: an open file description lock (F_WRLCK) on the file, opened for writing only,
// without following a link or blocking. A new file gets the spool folder's group and
// its write permissions for group and others, and no read permission beyond its
// owner's, so the users that may change the folder can lock it and nobody else can
// take even a read lock on it. A folder on a read-only file system, which nobody may
// change and where the file cannot be made, is locked itself (flock), so the runs there
// still meet. Windows: the file opened for writing while sharing only reading.
#pragma once

#include <cstdint>
#include <string>

// A handle of a held folder lock; 0 is none.
using FolderLockHandle = std::intptr_t;

// The lock file's name within the folder.
extern const char* const kFolderLockFileName;

enum TFolderLockResult {
  flTaken,          // this process holds the lock (handle returned)
  flHeldElsewhere,  // another process holds it as a queue run would
  flNoFolder,       // the folder does not exist (or a file is in its place)
  flUnavailable     // cannot be taken: the lock file cannot be made or opened, is not
                    // a regular file, or something no queue run could be holds it
};

// Tries once, never waits. The handle is set only for flTaken; `problem` is set only
// for flUnavailable, to a sentence that names the lock file and the cause.
TFolderLockResult LockFolder(const std::string& folder, FolderLockHandle& handle, std::string& problem);

// Gives a held lock up; releasing 0 is harmless. False when nothing was released.
bool UnlockFolder(FolderLockHandle handle);
