/*
 * Implements the win32 wrappers by calling the ANSI Win32 functions and converting between the
 * system's structures and plain integers, strings and void* handles. A FILETIME's two 32-bit
 * halves become one 64-bit count and back again. INVALID_HANDLE_VALUE from a search or an open
 * becomes null, and registry calls return the system's error codes unchanged. A directory search
 * runs FindFirst, then FindNext until it returns false, then FindEnd on the same handle. InfoAt
 * opens, reads and closes in one call.
 */
#include "platform/win32/SystemCalls.h"

#include <windows.h>

namespace win32 {

// The header cannot include <windows.h>, so its copies of DELETE and FILE_ATTRIBUTE_READONLY are
// checked here against the system's macros, and a mismatch stops the build.
static_assert(kDeleteAccess == DELETE && kReadOnlyAttribute == FILE_ATTRIBUTE_READONLY);

namespace {

// Splits the count into halves: 0x0000000100000002 gives dwHighDateTime 1 and dwLowDateTime 2.
FILETIME ToFileTime(std::uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

std::uint64_t ValueOf(const FILETIME& time) {
  // The high half is widened before the shift, or shifting a 32-bit DWORD by 32 would lose it.
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

void Copy(const WIN32_FIND_DATAA& data, FoundEntry& entry) {
  entry.attributes = data.dwFileAttributes;
  entry.lastWriteTime = ValueOf(data.ftLastWriteTime);
  // Only the long name is kept; the short alternate name is dropped.
  entry.name = data.cFileName;
}

// The pointer must be a key handle from CurrentUserKey, LocalMachineKey, RegOpen or RegCreate.
HKEY KeyOf(void* key) { return static_cast<HKEY>(key); }

}  // namespace

bool FileTimeToLocal(std::uint64_t system, std::uint64_t& local) {
  const FILETIME in = ToFileTime(system);
  FILETIME out;
  // On failure `local` is left as it was.
  if (!::FileTimeToLocalFileTime(&in, &out)) return false;
  local = ValueOf(out);
  return true;
}

bool FileTimeToDos(std::uint64_t time, std::uint16_t& fatDate, std::uint16_t& fatTime) {
  const FILETIME in = ToFileTime(time);
  WORD date = 0, dosTime = 0;
  if (!::FileTimeToDosDateTime(&in, &date, &dosTime)) return false;
  fatDate = date;
  fatTime = dosTime;
  return true;
}

void* FindFirst(const std::string& pattern, FoundEntry& entry) {
  WIN32_FIND_DATAA data;
  const HANDLE search = ::FindFirstFileA(pattern.c_str(), &data);
  // On failure `entry` is left untouched.
  if (search == INVALID_HANDLE_VALUE) return nullptr;
  Copy(data, entry);
  return search;
}

bool FindNext(void* search, FoundEntry& entry) {
  WIN32_FIND_DATAA data;
  if (!::FindNextFileA(search, &data)) return false;
  Copy(data, entry);
  return true;
}

bool FindEnd(void* search) { return ::FindClose(search) != 0; }

void* CurrentUserKey() { return HKEY_CURRENT_USER; }
void* LocalMachineKey() { return HKEY_LOCAL_MACHINE; }

long RegOpen(void* root, const char* subkey, unsigned access, void** result) {
  HKEY key = nullptr;
  const LONG error = ::RegOpenKeyExA(KeyOf(root), subkey, 0, access, &key);
  *result = key;
  return error;
}

long RegCreate(void* root, const char* subkey, unsigned access, void** result, unsigned* disposition) {
  HKEY key = nullptr;
  DWORD created = 0;
  const LONG error = ::RegCreateKeyExA(KeyOf(root), subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                       nullptr, &key, &created);
  *result = key;
  // The disposition is optional; when asked for, it tells whether the key was created or already
  // existed.
  if (disposition) *disposition = created;
  return error;
}

long RegQuery(void* key, const char* name, unsigned* type, unsigned char* data, unsigned* size) {
  DWORD valueType = 0;
  // `size` is in and out: it gives the buffer's capacity, then reports the value's length in
  // bytes. A null type or size is passed on as null, so the system skips it.
  DWORD dataSize = size ? *size : 0;
  const LONG error = ::RegQueryValueExA(KeyOf(key), name, nullptr, type ? &valueType : nullptr, data,
                                        size ? &dataSize : nullptr);
  if (type) *type = valueType;
  if (size) *size = dataSize;
  return error;
}

long RegSet(void* key, const char* name, unsigned type, const unsigned char* data, unsigned size) {
  return ::RegSetValueExA(KeyOf(key), name, 0, type, data, size);
}

long RegDelete(void* key, const char* name) { return ::RegDeleteValueA(KeyOf(key), name); }

long RegClose(void* key) { return ::RegCloseKey(KeyOf(key)); }

bool DeleteFileNamed(const char* path) { return ::DeleteFileA(path) != 0; }

// INVALID_FILE_ATTRIBUTES covers both a missing path and one the system cannot reach.
bool ExistsAt(const char* path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void* OpenExisting(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t& error) {
  const HANDLE file = ::CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // The error is 0 on success, so a caller may test either the error or the handle.
  error = file == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

bool InfoOf(void* file, FileInfo& info) {
  BY_HANDLE_FILE_INFORMATION data{};
  // A null file is accepted, so InfoAt can pass a failed open straight through.
  if (file == nullptr || !::GetFileInformationByHandle(file, &data)) return false;
  info.attributes = data.dwFileAttributes;
  info.volume = data.dwVolumeSerialNumber;
  // High 1 and low 5 give the index 0x100000005.
  info.index = static_cast<std::uint64_t>(data.nFileIndexHigh) << 32 | data.nFileIndexLow;
  // The size is assembled unsigned and then cast to signed.
  info.size = static_cast<std::int64_t>(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
  info.lastWriteTime = ValueOf(data.ftLastWriteTime);
  return true;
}

bool InfoAt(const std::string& path, FileInfo& info) {
  std::uint32_t error = 0;
  // The error code is not needed: a failed open yields null, and InfoOf then returns false.
  void* file = OpenExisting(path, kReadAttributes, kShareAll, error);
  const bool known = InfoOf(file, info);
  // CloseFile ignores null, so it is called whether or not the open succeeded.
  CloseFile(file);
  return known;
}

void CloseFile(void* file) {
  if (file != nullptr) ::CloseHandle(file);
}

std::uint64_t SystemTimeNow() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  // The count is in UTC.
  return ValueOf(now);
}

}  // namespace win32
