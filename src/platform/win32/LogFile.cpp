// Appending to the log: opened for appending while other programs may read it but not
// write it, and only when it is an ordinary file on disk.
#include "platform/system/LogFile.h"

#include <windows.h>

namespace {

bool WriteAll(HANDLE file, const char* bytes, std::size_t length) {
  while (length > 0) {
    const DWORD chunk = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
    DWORD written = 0;
    if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    length -= written;
  }
  return true;
}

}  // namespace

bool AppendToLogFile(const char* path, const char* text, std::size_t textLength, const char* ending,
                     std::size_t endingLength) {
  if (path == nullptr || path[0] == '\0') return false;
  const DWORD savedError = GetLastError();
  // FILE_APPEND_DATA alone: every write lands at the end of the file, whatever else
  // happens to it.
  const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  bool written = false;
  if (file != INVALID_HANDLE_VALUE) {
    written = GetFileType(file) == FILE_TYPE_DISK && WriteAll(file, text, textLength) &&
              WriteAll(file, ending, endingLength);
    CloseHandle(file);
  }
  SetLastError(savedError);
  return written;
}
