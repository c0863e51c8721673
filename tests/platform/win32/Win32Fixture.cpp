/*
 * Thin wrappers over Win32 calls used by the Windows tests: they set and read file attributes, set
 * a file's last-write time, hold a file open with a chosen share mode, create a named mutex and
 * delete a key tree under HKEY_CURRENT_USER. HeldFile and NamedMutex close their handles in their
 * destructors.
 */
#include "Win32Fixture.h"

#include <windows.h>

bool SetAttributes(const std::string& path, std::uint32_t attributes) {
  return SetFileAttributesA(path.c_str(), attributes) != 0;
}

std::uint32_t AttributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// Splits the 64-bit FILETIME value into its low and high 32-bit halves; FILE_FLAG_BACKUP_SEMANTICS
// lets CreateFileA open a folder as well as a file, and only the last-write time is changed.
bool SetLastWriteTime(const std::string& path, std::uint64_t fileTime) {
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(fileTime);
  time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
  const bool set = SetFileTime(file, nullptr, nullptr, &time) != 0;
  CloseHandle(file);
  return set;
}

HeldFile::HeldFile(const std::string& path, bool write, std::uint32_t shareMode) {
  handle_ = CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, shareMode, nullptr,
                        write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // error_ keeps the GetLastError code only when the open fails, so a test can tell why, for
  // example, a sharing conflict refused the handle.
  if (handle_ == INVALID_HANDLE_VALUE) error_ = GetLastError();
}

HeldFile::~HeldFile() {
  if (IsOpen()) CloseHandle(handle_);
}

bool HeldFile::IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

NamedMutex::NamedMutex(const std::string& name) : handle_(CreateMutexA(nullptr, FALSE, name.c_str())) {}

NamedMutex::~NamedMutex() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool DeleteUserKeyTree(const std::string& path) {
  const LSTATUS result = RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
  // A tree that does not exist counts as deleted, so cleanup succeeds on a key that was never
  // made.
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}
