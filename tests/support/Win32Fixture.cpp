/*
 * Wraps the Win32 calls the tests need in functions and classes with plain parameter types, so no
 * test file has to include windows.h. The free functions return true on success. HeldFile,
 * NamedMutex and ScopedUserLocaleInfo each take their resource in the constructor and give it back
 * in the destructor, so an open file, a named mutex or a changed locale setting lasts only as long
 * as the object. Both registry helpers go through one deletion routine, which counts a key that is
 * already absent as removed.
 */
#include "support/Win32Fixture.h"

#include <process.h>
#include <windows.h>

bool SetAttributes(const std::string& path, std::uint32_t attributes) {
  return SetFileAttributesA(path.c_str(), attributes) != 0;
}

std::uint32_t AttributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

bool SetLastWriteTime(const std::string& path, std::uint64_t fileTime) {
  // FILE_FLAG_BACKUP_SEMANTICS lets this open succeed on a directory as well as on a file.
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME time;
  // Splits the 64-bit count into FILETIME's two halves: 0x0000000100000002 gives low 2 and high 1.
  time.dwLowDateTime = static_cast<DWORD>(fileTime);
  time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
  // Null creation and access times leave those two times as they are.
  const bool set = SetFileTime(file, nullptr, nullptr, &time) != 0;
  CloseHandle(file);
  return set;
}

HeldFile::HeldFile(const std::string& path, bool write, std::uint32_t shareMode) {
  handle_ = CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, shareMode, nullptr,
                        write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // On success error_ keeps its default 0, which is what OpenError then reports.
  if (handle_ == INVALID_HANDLE_VALUE) error_ = GetLastError();
}

HeldFile::~HeldFile() {
  if (IsOpen()) CloseHandle(handle_);
}

bool HeldFile::IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

// FALSE takes no initial ownership. If the name belongs to another kind of object, the call
// returns null, which the destructor checks for.
NamedMutex::NamedMutex(const std::string& name) : handle_(CreateMutexA(nullptr, FALSE, name.c_str())) {}

NamedMutex::~NamedMutex() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

ScopedUserLocaleInfo::ScopedUserLocaleInfo(std::uint32_t type, const std::string& value) : type_(type) {
  char buffer[128];
  const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
  if (length <= 0) return;
  // The returned length counts the terminating null, so length - 1 drops it. If the read fails,
  // nothing is changed and the destructor restores nothing.
  earlier_.assign(buffer, static_cast<std::size_t>(length - 1));
  changed_ = SetLocaleInfoA(LOCALE_USER_DEFAULT, type, value.c_str()) != 0;
}

ScopedUserLocaleInfo::~ScopedUserLocaleInfo() {
  if (changed_) SetLocaleInfoA(LOCALE_USER_DEFAULT, type_, earlier_.c_str());
}

namespace {

bool DeleteKeyTree(HKEY root, const std::string& path) {
  const LSTATUS result = RegDeleteTreeA(root, path.c_str());
  // ERROR_FILE_NOT_FOUND counts as success at both steps, so a key that was never there gives
  // true. Any other error returns false.
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return false;
  const LSTATUS removed = RegDeleteKeyA(root, path.c_str());
  return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

}  // namespace

bool DeleteUserKeyTree(const std::string& path) { return DeleteKeyTree(HKEY_CURRENT_USER, path); }

bool RemoveDebugKey(bool machine) {
  return DeleteKeyTree(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, "Software\\Quillon\\Debug");
}

bool ImportRegFile(const std::string& path) {
  // With _P_WAIT the call blocks until reg.exe exits and returns its exit code, so only exit code
  // 0 counts as success.
  return _spawnlp(_P_WAIT, "reg.exe", "reg", "import", path.c_str(), nullptr) == 0;
}
