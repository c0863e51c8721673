#include "platform/PathUtils.h"

#include "platform/win32/SystemCalls.h"

const char PathDelimiter = '\\';
// Windows takes '/' for a delimiter too, and a drive's colon ends a path part.
const char* const PathDelimiters = "\\/:";

bool IsAbsolutePath(const std::string& path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  const bool unc = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
  return drive || unc;
}

bool DeleteFile(const std::string& path) { return win32::DeleteFileNamed(path.c_str()); }

bool FileOrLinkExists(const std::string& path) { return win32::ExistsAt(path.c_str()); }
