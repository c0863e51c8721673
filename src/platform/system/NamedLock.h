// Named lock objects shared between the processes of one user: a named file mapping
// that only needs to exist under its name.
//
// On Windows the object is that mapping itself, on the paging file, in the session's
// local object namespace (win32/NamedLock.cpp). On Linux it is a file named after the
// lock in the user's private runtime folder, held with an exclusive lock
// (posix/NamedLock.cpp). Either way the system gives it up when the holding process
// ends.
#pragma once

#include <cstdint>
#include <string>

// A handle of a named object; 0 is none.
using NamedObjectHandle = std::intptr_t;

// On Linux, the folder that holds named objects, with a trailing delimiter: the first of
// $XDG_RUNTIME_DIR, /run/user/<uid> and /tmp/kestrin-<uid> (created owner-only when
// missing) that is a real folder (not a link) owned by this user and closed to
// everybody else. So processes of one user meet in /run/user/<uid> whether or not
// their environment names it. Empty when there is no such folder (for instance when
// another user has planted something at /tmp/kestrin-<uid>). On Windows the objects
// live in the session's namespace, which always exists: "Local\\".
std::string NamedObjectFolder();

// Creates the object `name`, or opens it when it exists already, like
// CreateFileMappingA followed by GetLastError:
// - created: returns a handle, `alreadyExists` false; this process holds the object;
// - already exists (another process holds it): returns a handle, `alreadyExists`
//   true; the caller owns that handle all the same;
// - failed: returns 0 and sets `problem` to a sentence that names the object and the
//   cause. No spooler leaves such a thing, so it is not another instance. On Windows
//   the name belongs to an object of another kind (a mutex, an event ...) or access to
//   it is denied. On Linux the name is taken by something that is not a plain file of
//   this user (a folder, a link, which is never followed, a FIFO ...), the file cannot
//   be opened or locked, or there is no safe folder for it; the file is created
//   owner-only (0600).
NamedObjectHandle CreateNamedObject(const std::string& name, bool& alreadyExists, std::string& problem);

// Closes a handle that CreateNamedObject returned; closing 0 is harmless. False when
// nothing was closed.
bool CloseNamedObject(NamedObjectHandle handle);
