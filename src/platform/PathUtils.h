// Path and file-name routines of the run time, with the system's path delimiter ('/'
// on Linux, '\\' on Windows), and the upper-casing that compares file extensions.
#pragma once

#include <string>

// The delimiter that paths are built with.
extern const char PathDelimiter;
// Every character after which a file name can begin: the delimiter, and on Windows
// also '/' and the colon after a drive letter.
extern const char* const PathDelimiters;

// A full path that does not depend on the current folder: "/..." on Linux;
// "C:\..." or a "\\server\share" path on Windows.
bool IsAbsolutePath(const std::string& path);

// The extension of `path`: the text from its last '.' to its end, provided none of
// PathDelimiters follows that dot; otherwise empty. "a/b.txt" -> ".txt", "a/f." -> ".",
// "a.d/f" -> "".
std::string ExtractFileExt(const std::string& path);
// `path` with the file name's last extension (from its last ".") replaced by
// `extension`, or with `extension` appended to a file name that has none.
std::string ChangeFileExt(const std::string& path, const std::string& extension);
// The directory part of `path` up to and with its last character of PathDelimiters;
// empty without one.
std::string ExtractFilePath(const std::string& path);
// `path` ending in the delimiter it had, or with one appended.
std::string IncludeTrailingPathDelimiter(const std::string& path);

// Upper-cases by the rules of the ANSI code page (CharUpperBuff): ASCII letters and
// the Windows-1252 letters beyond ASCII (a-grave..thorn except the division sign,
// s/z-caron, oe, y-diaeresis); every other byte, sharp s and micro sign included,
// stays as it is.
std::string AnsiUpperCase(const std::string& text);

// Deletes the file at `path` (not a folder; a symbolic link itself, never its
// target). True when it was deleted.
bool DeleteFile(const std::string& path);
// Whether DeleteFile(path) would be allowed as things stand now (the rights on the
// folder and the file, a read-only file system), for a caller that must know before
// it acts. A forecast: the deletion itself may still fail.
bool MayDeleteFile(const std::string& path);
// True when something of any kind exists at `path` (a link is not followed).
bool FileOrLinkExists(const std::string& path);
