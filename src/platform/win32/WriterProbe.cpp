// A writer that still has the file open shows itself through the share modes: an open
// for reading that denies writers fails with a sharing violation while any handle with
// write access exists.
#include "platform/WriterProbe.h"

#include <windows.h>

bool HeldOpenForWriting(const std::string& path) {
  // FILE_FLAG_OPEN_REPARSE_POINT: a link is looked at itself, never followed. A folder
  // cannot be opened this way at all, so it is never "held".
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(file);
  return false;
}
