// Directory search: the entries of one folder with their attribute words and
// last-write times, the way the system's directory search reports them.
//
// Attribute words on Windows: the file system's own (FindFirstFileA). On Linux: a folder is FILE_ATTRIBUTE_DIRECTORY; a regular file is
// FILE_ATTRIBUTE_ARCHIVE, plus FILE_ATTRIBUTE_READONLY when its owner-write
// permission bit is clear (whoever runs the program); a symbolic link is
// FILE_ATTRIBUTE_REPARSE_POINT and is never followed; FIFOs, sockets and devices are
// FILE_ATTRIBUTE_SYSTEM. Any entry whose name starts with "." also carries
// FILE_ATTRIBUTE_HIDDEN (so "." and ".." are hidden folders).
#pragma once

#include <cstdint>
#include <string>

#include "platform/FileIdentity.h"
#include "platform/FileTime.h"

constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr std::uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr std::uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

struct WIN32_FIND_DATAA {
  std::uint32_t dwFileAttributes = 0;
  FILETIME ftLastWriteTime;  // UTC
  std::string cFileName;     // the entry's name, without its folder
  // The file the entry named when the search read it (not followed when a link), so
  // that a later open can check it meets the same file.
  TFileIdentity identity;
};

// An open search; null is the invalid handle.
using HFINDFILE = struct FileSearch*;

// Starts a search for `pattern`: a folder path, a delimiter and a name mask in which
// "*" matches any run of characters and "?" one character ("*.*" and "*" match every
// entry, with or without a dot; other masks compare letter case exactly). Fills `data` with the first matching entry. Returns
// null, with nothing open, when the folder cannot be read or no entry matches.
HFINDFILE FindFirstFileA(const std::string& pattern, WIN32_FIND_DATAA& data);
// Fills `data` with the next matching entry; false when there is none. Entries that
// vanish while the search runs are left out.
bool FindNextFileA(HFINDFILE search, WIN32_FIND_DATAA& data);
// Ends the search. Closing null does nothing.
bool FindClose(HFINDFILE search);
