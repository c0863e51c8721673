// A folder cannot be locked itself on Windows (and opening it sharing nothing would
// stop every listing of it), so the lock is a file in the folder opened sharing
// nothing: a second open fails with a sharing violation until the holder closes it,
// which the system does when the holder ends. The file stays behind, hidden; it holds
// nothing.
#include "platform/FolderLock.h"

#include <windows.h>

namespace {

constexpr const char* kLockFileName = "kestrin.lock";

}  // namespace

TFolderLockResult LockFolder(const std::string& folder, FolderLockHandle& handle) {
  handle = 0;
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return flUnavailable;
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += kLockFileName;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_SHARING_VIOLATION ? flHeldElsewhere : flUnavailable;
  handle = reinterpret_cast<FolderLockHandle>(file);
  return flTaken;
}

bool UnlockFolder(FolderLockHandle handle) {
  if (handle == 0) return false;
  return CloseHandle(reinterpret_cast<HANDLE>(handle)) != 0;
}
