// Appending entries to a log file, usable inside a signal handler.
#pragma once

#include <cstddef>

// Appends `text` (`textLength` bytes) followed by `ending` (`endingLength` bytes) to the
// file at `path`: creates it when missing, never truncates it, and holds other writers
// off while writing. Returns false on any failure; nothing else happens.
// Async-signal-safe: no heap, no stdio.
//
// Linux: one write, the file created with mode 0666 minus the umask, under a write
// lock that fails at once when another process holds it. A symbolic link at `path` is
// followed only when its target names a file directly in the folder of `path` (a bare
// file name, or an absolute path into that folder); chains of links and anything that
// is not a regular file are refused.
// Windows: opened for appending while others may only read it, so it fails at once
// while another program has it open for writing (or shares nothing); only a file on
// disk is written.
bool AppendToLogFile(const char* path, const char* text, std::size_t textLength,
                     const char* ending, std::size_t endingLength);
