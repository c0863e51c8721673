// What the Windows backend tests set up through the system directly. The backends'
// portable headers reuse the system's names (FILETIME, HKEY, FILE_ATTRIBUTE_...), so
// no test file can include <windows.h> beside them; these wrappers take plain types.
#pragma once

#include <cstdint>
#include <string>

// SetFileAttributesA / GetFileAttributesA (0xFFFFFFFF when the path names nothing).
bool SetAttributes(const std::string& path, std::uint32_t attributes);
std::uint32_t AttributesOf(const std::string& path);

// SetFileTime with a last-write time in 100-nanosecond steps since 1601 (UTC).
bool SetLastWriteTime(const std::string& path, std::uint64_t fileTime);

// A handle on a file, opened with CreateFileA and closed when the object goes.
class HeldFile {
 public:
  // `write`: GENERIC_WRITE (with OPEN_ALWAYS), else GENERIC_READ (OPEN_EXISTING);
  // `shareMode`: the FILE_SHARE_... bits other opens may use meanwhile.
  HeldFile(const std::string& path, bool write, std::uint32_t shareMode);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool IsOpen() const;
  // GetLastError of the open; 0 when it worked.
  std::uint32_t OpenError() const { return error_; }

 private:
  void* handle_;
  std::uint32_t error_ = 0;
};

constexpr std::uint32_t kShareRead = 0x1, kShareWrite = 0x2, kShareDelete = 0x4;
constexpr std::uint32_t kErrorSharingViolation = 32;

// A named mutex, held until the object goes: an object of another kind under a name.
class NamedMutex {
 public:
  explicit NamedMutex(const std::string& name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

 private:
  void* handle_;
};

// One of the user's regional settings (a LOCALE_S... value of SetLocaleInfoA) changed
// while the object lives, and put back afterwards.
class ScopedUserLocaleInfo {
 public:
  ScopedUserLocaleInfo(std::uint32_t type, const std::string& value);
  ~ScopedUserLocaleInfo();
  ScopedUserLocaleInfo(const ScopedUserLocaleInfo&) = delete;
  ScopedUserLocaleInfo& operator=(const ScopedUserLocaleInfo&) = delete;

  bool Changed() const { return changed_; }

 private:
  std::uint32_t type_;
  std::string earlier_;
  bool changed_ = false;
};

constexpr std::uint32_t kLocaleShortDate = 0x1F, kLocaleTimeFormat = 0x1003, kLocaleDecimal = 0x0E;

// Removes HKEY_CURRENT_USER\<path> with everything below it; true when it is gone.
bool DeleteUserKeyTree(const std::string& path);

// Removes the user's (or the machine's) Software\Quillon\Debug key with everything
// below it; true when it is gone.
bool RemoveDebugKey(bool machine);

// Imports a .reg file into the registry with the system's own "reg import"; true when
// it succeeded.
bool ImportRegFile(const std::string& path);
