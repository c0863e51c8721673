// The Win32 calls behind the portable headers that reuse the system's own names
// (FILETIME, WIN32_FIND_DATAA, HKEY, RegOpenKeyExA, FILE_ATTRIBUTE_..., DeleteFile).
// Those headers and <windows.h> cannot be included in one file, so the backends that
// implement them reach the system through these wrappers, which take plain types and
// hand the system's results and error codes over unchanged. SystemCalls.cpp is the
// only file that sees <windows.h> for them.
#pragma once

#include <cstdint>
#include <string>

namespace win32 {

// FileTimeToLocalFileTime on 100-nanosecond counts since 1601.
bool FileTimeToLocal(std::uint64_t system, std::uint64_t& local);
// FileTimeToDosDateTime.
bool FileTimeToDos(std::uint64_t time, std::uint16_t& fatDate, std::uint16_t& fatTime);

// One entry of a directory search, as FindFirstFileA / FindNextFileA report it.
struct FoundEntry {
  std::uint32_t attributes = 0;
  std::uint64_t lastWriteTime = 0;  // UTC
  std::string name;                 // the long file name
};

// FindFirstFileA: the search handle, or null (never INVALID_HANDLE_VALUE) when the
// search cannot start or finds nothing.
void* FindFirst(const std::string& pattern, FoundEntry& entry);
bool FindNext(void* search, FoundEntry& entry);
bool FindEnd(void* search);

// The predefined registry roots as the system's handles.
void* CurrentUserKey();
void* LocalMachineKey();

// The registry calls of the same names; key handles are the system's own.
long RegOpen(void* root, const char* subkey, unsigned access, void** result);
long RegCreate(void* root, const char* subkey, unsigned access, void** result, unsigned* disposition);
long RegQuery(void* key, const char* name, unsigned* type, unsigned char* data, unsigned* size);
long RegSet(void* key, const char* name, unsigned type, const unsigned char* data, unsigned size);
long RegDelete(void* key, const char* name);
long RegClose(void* key);

// DeleteFileA.
bool DeleteFileNamed(const char* path);
// GetFileAttributesA finds something at `path` (a reparse point is not followed).
bool ExistsAt(const char* path);

// What GetFileInformationByHandle reports of an open file.
struct FileInfo {
  std::uint32_t attributes = 0;
  std::uint64_t volume = 0;  // the volume's serial number
  std::uint64_t index = 0;   // the file within the volume
  std::int64_t size = 0;
  std::uint64_t lastWriteTime = 0;  // UTC
};

// The system's values for OpenExisting.
constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kDeleteAccess = 0x10000u;
constexpr std::uint32_t kReadOnlyAttribute = 1;
constexpr std::uint32_t kReadAttributes = 0x80u;  // passes every share mode
constexpr std::uint32_t kShareRead = 1, kShareWrite = 2, kShareDelete = 4;
constexpr std::uint32_t kShareAll = kShareRead | kShareWrite | kShareDelete;
constexpr std::uint32_t kErrorFileNotFound = 2, kErrorPathNotFound = 3, kErrorSharingViolation = 32;

// CreateFileA of an existing entry with `access` and `share`, never following a
// reparse point (a link is opened itself); folders open too. The handle, or null with
// GetLastError() in `error`.
void* OpenExisting(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t& error);
// GetFileInformationByHandle.
bool InfoOf(void* file, FileInfo& info);
// The entry at `path` itself (a link is not followed), opened for its attributes only.
bool InfoAt(const std::string& path, FileInfo& info);
// CloseHandle; closing null does nothing.
void CloseFile(void* file);
// GetSystemTimeAsFileTime as 100-nanosecond counts since 1601.
std::uint64_t SystemTimeNow();

}  // namespace win32
