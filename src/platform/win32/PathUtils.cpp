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

// The system checks the right to delete (on the file, or to delete children on its
// folder) when a handle asks for it; a read-only file refuses deletion besides.
bool MayDeleteFile(const std::string& path) {
  win32::FileInfo info;
  if (!win32::InfoAt(path, info) || (info.attributes & win32::kReadOnlyAttribute) != 0) return false;
  std::uint32_t error = 0;
  void* const file = win32::OpenExisting(path, win32::kDeleteAccess, win32::kShareAll, error);
  win32::CloseFile(file);
  return file != nullptr;
}

bool FileOrLinkExists(const std::string& path) { return win32::ExistsAt(path.c_str()); }
