// The single-instance lock: at most one spooler runs at a time, in either run mode.
// The lock is a named object; its handle is kept process-wide from the moment it is
// taken until FinaliseInstanceLock.
//
// The named object is per user and lives where that user's processes meet
// (NamedLock.h). Queue runs are held apart by a second lock on the installation's
// folder, which every process sees whatever its user or environment (AcquireSpoolLock).
#pragma once

#include <string>

// True when this process holds the lock named `name` after the call. A second call in
// a process that holds the lock returns true without creating a second object.
// False when another process holds it, or when the object cannot be created in the
// user's lock folder (the name is taken by something else ...): either way the caller
// behaves as if another spooler were running. When the user has no safe lock folder
// at all (another user planted one in its place), true without an object: such a
// plant must not stop the spooler, and the spool lock still keeps queue runs apart.
// When another holder exists, the handle opened on its object stays open until the
// process ends.
bool AcquireInstanceLock(const std::string& name);

// True when this process may run the queue of `spoolFolder`: it holds the lock on the
// folder that holds the spool folder (and the program), or that folder cannot be
// locked at all (then the instance lock alone guards). False when another process
// holds it: a queue run of another user, or of this user in another environment.
bool AcquireSpoolLock(const std::string& spoolFolder);

// Gives both locks up (closes the held handles, if any). main calls it at the very
// beginning of shut-down, before the printer and the application object are freed.
void FinaliseInstanceLock();
