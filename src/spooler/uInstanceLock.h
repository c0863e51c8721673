// The single-instance lock: at most one spooler runs at a time, in either run mode.
// The lock is a named object; its handle is kept process-wide from the moment it is
// taken until FinaliseInstanceLock.
//
// The named object is per user and lives where that user's processes meet
// (NamedLock.h). Queue runs are held apart by a second lock, on the spool folder
// itself, which every process that may change that folder meets, whatever its user
// or environment (AcquireSpoolLock, FolderLock.h).
//
// A lock that cannot be taken for a reason other than another spooler holding it (its
// object is something no spooler leaves, or cannot be opened) raises EInOutError: the
// run ends with an entry in the exception log instead of silently, as a second
// instance would, and never runs the queue unguarded.
#pragma once

#include <string>

// True when this process holds the lock named `name` after the call. A second call in
// a process that holds the lock returns true without creating a second object.
// False when another process holds it: the caller behaves as if another spooler were
// running. Raises EInOutError when the object cannot be created in the user's lock
// folder (the name is taken by a folder, a FIFO, a link ...). When the user has no
// safe lock folder at all (another user planted one in its place), true without an
// object: such a plant must not stop the spooler, and the spool lock still keeps queue
// runs apart. When another holder exists, the handle opened on its object stays open
// until the process ends.
bool AcquireInstanceLock(const std::string& name);

// True when this process may run the queue of `spoolFolder`: it holds the lock on the
// spool folder, or the folder does not exist (so there is nothing to print). False
// when another queue run holds it: of another user, or of this user in another
// environment. Raises EInOutError when the lock cannot be taken for any other reason
// (its file cannot be made or opened for writing, is not a regular file, or is held
// by a process that may only read it).
bool AcquireSpoolLock(const std::string& spoolFolder);

// Gives both locks up (closes the held handles, if any). main calls it at the very
// beginning of shut-down, before the printer and the application object are freed.
void FinaliseInstanceLock();
