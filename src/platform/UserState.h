// Small files the program keeps for the current user from one run to the next, in the
// user's state folder: ${XDG_STATE_HOME:-$HOME/.local/state}/quillon/ on this system.
#pragma once

#include <string>

// The content of the state file `name`; empty when it is missing, is not a regular
// file of this user, or cannot be read. Never follows a link, never blocks.
std::string ReadUserState(const std::string& name);

// Replaces the state file `name` with `content` atomically (a new file, synced, then
// renamed over the old one), creating the folders owner-only when missing. False when
// it cannot be written; the old content then stays.
bool WriteUserState(const std::string& name, const std::string& content);
