// Records the program keeps for the current user from one run to the next, in the
// user's state folder: ${XDG_STATE_HOME:-$HOME/.local/state}/quillon/ on this system.
//
// A record is a folder there holding one empty file per entry, named by the entry.
// Processes add and remove entries side by side, each touching only its own names:
// nothing is ever rewritten, so concurrent changes never lose each other's entries,
// and the cost of a change does not grow with the record. The folders are used only
// while they are the user's own and private, and never through a link; entries are
// only ever named, never opened.
#pragma once

#include <string>
#include <vector>

// The entries of `record` (names starting with "." are not entries). None when the
// record is missing or cannot be used as it is. Never blocks, never writes.
std::vector<std::string> ListUserRecord(const std::string& record);

// Makes `record` ready for changes: creates the missing folders owner-only, and
// replaces a record that is no folder (a file, a link, a FIFO; whatever it held is
// lost already) by an empty one. Empty when ready; otherwise why not, naming the
// folder.
std::string PrepareUserRecord(const std::string& record);

// Adds `entry` to `record` (prepared first, as above); an entry already there counts
// as added. Empty when added; otherwise why not. The entry outlasts the process at
// once, and a crash of the system as soon as the file system commits its folder, like
// the deletion of a file it might stand for: it is not synced on its own.
std::string AddUserRecordEntry(const std::string& record, const std::string& entry);

// Removes `entry` from `record`; nothing happens when it is not there or cannot go.
void RemoveUserRecordEntry(const std::string& record, const std::string& entry);
