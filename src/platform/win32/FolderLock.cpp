// The lock is a hidden file in the folder, opened for writing while sharing only
// reading: a second writer's open fails with a sharing violation until the holder
// closes it, which the system does when the holder ends, while a reader that shares
// writing cannot keep the spooler out. The file stays behind; it holds nothing.
#include "platform/system/FolderLock.h"

#include <windows.h>

#include "platform/win32/SystemErrorText.h"

const char* const kFolderLockFileName = ".kestrin.lock";

TFolderLockResult LockFolder(const std::string& folder, FolderLockHandle& handle, std::string& problem) {
  handle = 0;
  problem.clear();
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += kFolderLockFileName;
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return flNoFolder;
    problem = "The folder of the lock file \"" + path + "\" cannot be read: " + SystemErrorText(error) + ".";
    return flUnavailable;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return flNoFolder;  // as the listing sees it: nothing to print
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    handle = reinterpret_cast<FolderLockHandle>(file);
    return flTaken;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION) return flHeldElsewhere;
  problem = "The lock file \"" + path + "\" cannot be opened for writing: " + SystemErrorText(error) + ".";
  return flUnavailable;
}

bool UnlockFolder(FolderLockHandle handle) {
  if (handle == 0) return false;
  return CloseHandle(reinterpret_cast<HANDLE>(handle)) != 0;
}
