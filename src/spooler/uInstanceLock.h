// The single-instance lock: at most one spooler runs at a time, in either run mode.
// The lock is a named object; its handle is kept process-wide from the moment it is
// taken until FinaliseInstanceLock.
#pragma once

#include <string>

// True when this process holds the lock named `name` after the call. A second call in
// a process that holds the lock returns true without creating a second object.
// False when another process holds it, or when the object cannot be created (the name
// is taken by something else, the runtime folder is unsafe ...): either way the
// caller behaves as if another spooler were running. When another holder exists, the
// handle opened on its object stays open until the process ends.
bool AcquireInstanceLock(const std::string& name);

// Gives the lock up (closes the held handle, if any). main calls it at the very
// beginning of shut-down, before the printer and the application object are freed.
void FinaliseInstanceLock();
