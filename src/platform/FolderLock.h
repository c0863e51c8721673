// An exclusive lock on a folder, shared by every process of every user that can open
// the folder: the queue runs of one installation take it on the folder that holds the
// program and its spool folder, so that two of them never overlap, whatever their
// environment. The system gives it up when the holding process ends.
#pragma once

#include <cstdint>
#include <string>

// A handle of a held folder lock; 0 is none.
using FolderLockHandle = std::intptr_t;

enum TFolderLockResult {
  flTaken,          // this process holds the lock (handle returned)
  flHeldElsewhere,  // another process holds it
  flUnavailable     // the folder cannot be opened or locked (no folder, no locks)
};

// Tries once, never waits. The handle is set only for flTaken.
TFolderLockResult LockFolder(const std::string& folder, FolderLockHandle& handle);

// Gives a held lock up; releasing 0 is harmless. False when nothing was released.
bool UnlockFolder(FolderLockHandle handle);
