// Appending entries to a log file, usable inside a signal handler.
#pragma once

#include <cstddef>

// Appends `text` (`textLength` bytes) followed by `ending` (`endingLength` bytes) to the
// file at `path` in one write: creates it when missing
// (mode 0666 minus the umask), never truncates it, and holds other writers off with a
// write lock on the file while writing; fails at once when another process holds that
// lock. A symbolic link at `path` is followed only when its target names a file directly
// in the folder of `path` (a bare file name, or an absolute path into that folder);
// chains of links and anything that is not a regular file are refused. Returns false on
// any failure; nothing else happens. Async-signal-safe: no heap, no stdio.
bool AppendToLogFile(const char* path, const char* text, std::size_t textLength,
                     const char* ending, std::size_t endingLength);
