// The registry: a typed store of keys and values with the semantics of the Windows
// registry, reached through the Win32-style "A" calls and through TRegistry.
//
// On Windows the calls are the system's own, on its registry (win32/Registry.cpp); the
// rest of this comment describes the Linux store (posix/RegistryFile*.cpp). Two hives
// exist. HKEY_CURRENT_USER lives in
// ${XDG_CONFIG_HOME:-$HOME/.config}/quillon/user.reg, HKEY_LOCAL_MACHINE in
// quillon/system.reg under the first folder of ${XDG_CONFIG_DIRS:-/etc/xdg}; both are
// text files in the .reg export format. The environment is read at every open, so the
// hives follow XDG_CONFIG_HOME / XDG_CONFIG_DIRS as they are at that moment.
//
// Key and value names are case-insensitive and case-preserving. Text is Unicode in the
// store and reaches the caller in the ANSI code page, as the Win32 "A" calls deliver
// it: REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data are converted on the way in and out,
// every other type is handed over as raw bytes.
//
// A hive file that cannot be parsed is never overwritten: opening any key in it fails
// with ERROR_BADDB. A hive file the user may not read fails with ERROR_ACCESS_DENIED.
// Every change replaces the file atomically under a lock, re-reading it first, so two
// writers never lose each other's keys.
#pragma once

#include <string>

#include "platform/Classes.h"

using HKEY = struct RegKey*;  // opaque

extern const HKEY HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE;

constexpr long ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2, ERROR_ACCESS_DENIED = 5,
               ERROR_INVALID_HANDLE = 6, ERROR_NOT_ENOUGH_MEMORY = 8, ERROR_INVALID_PARAMETER = 87,
               ERROR_BAD_PATHNAME = 161, ERROR_MORE_DATA = 234, ERROR_BADDB = 1009,
               ERROR_WRITE_FAULT = 29;

constexpr unsigned KEY_QUERY_VALUE = 0x1, KEY_SET_VALUE = 0x2, KEY_CREATE_SUB_KEY = 0x4,
                   KEY_ENUMERATE_SUB_KEYS = 0x8, KEY_WRITE = 0x20006, KEY_READ = 0x20019,
                   KEY_ALL_ACCESS = 0xF003F;

constexpr unsigned REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3,
                   REG_DWORD = 4, REG_MULTI_SZ = 7, REG_QWORD = 11;

constexpr unsigned REG_OPTION_NON_VOLATILE = 0;
constexpr unsigned REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2;

// Opens root\subkey. subkey is a path of names separated by backslashes; null or empty
// opens a new handle to root itself. Fails with ERROR_FILE_NOT_FOUND when the key does
// not exist, ERROR_ACCESS_DENIED when the hive may not be read (or, for an access mask
// that asks to write, not written), ERROR_BADDB when the hive file cannot be parsed.
long RegOpenKeyExA(HKEY root, const char* subkey, unsigned options, unsigned access, HKEY* result);

// Reads a value (null or empty name: the key's default value). type and data may be
// null; size may be null only when data is. When data is given, *size is the buffer's
// size on entry; a buffer that is too small gives ERROR_MORE_DATA with the needed size
// in *size. A value of length 0 reads successfully with *size 0.
long RegQueryValueExA(HKEY key, const char* name, unsigned* reserved, unsigned* type,
                      unsigned char* data, unsigned* size);

long RegCloseKey(HKEY key);

// Opens root\subkey, creating it and every missing parent first. disposition (may be
// null) receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
long RegCreateKeyExA(HKEY root, const char* subkey, unsigned reserved, char* class_name,
                     unsigned options, unsigned access, void* security, HKEY* result,
                     unsigned* disposition);

// Stores a value of the given type; the key must have been opened with KEY_SET_VALUE.
long RegSetValueExA(HKEY key, const char* name, unsigned reserved, unsigned type,
                    const unsigned char* data, unsigned size);

long RegDeleteValueA(HKEY key, const char* name);

// Where the current user's hive is kept, as a message to the user names it: the file
// of HKEY_CURRENT_USER, following the environment as it is at the call.
std::string CurrentUserHiveLocation();

// The kinds of data TRegistry tells apart.
enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;
};

// The class library's registry accessor. One key is open at a time (CurrentPath); the
// value operations act on it, or on the root key while none is open.
//
// A key path that starts with a backslash is relative to the root key; any other path
// is relative to the key that is open at the moment (or to the root when none is).
class TRegistry : public TObject {
 public:
  TRegistry();  // root HKEY_CURRENT_USER, access KEY_ALL_ACCESS
  explicit TRegistry(unsigned access);
  ~TRegistry() override;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  void SetRootKey(HKEY root);  // closes the open key
  const std::string& CurrentPath() const { return current_path_; }
  unsigned Access() const { return access_; }
  // The error code of the last open, read or write, ERROR_SUCCESS when it worked.
  long LastError() const { return last_error_; }

  // Opens key with the accessor's access mask; with can_create, creates it (and its
  // missing parents) when it does not exist. Returns false when it can be neither.
  bool OpenKey(const std::string& key, bool can_create);
  // Opens key for reading only (KEY_READ); the access mask becomes KEY_READ.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();

  bool ValueExists(const std::string& name);
  // Size in bytes of the value's data; -1 when it cannot be read.
  int GetDataSize(const std::string& name);
  TRegDataType GetDataType(const std::string& name);
  bool GetDataInfo(const std::string& name, TRegDataInfo& info);

  // No value or data of length 0: empty. REG_SZ / REG_EXPAND_SZ: the text up to its
  // first zero byte, unexpanded. Anything else: ERegistryException
  // "Invalid data type for '<name>'".
  std::string ReadString(const std::string& name);
  // Reads into a 4-byte buffer: a missing value or data longer than 4 bytes raise
  // "Failed to get data for '<name>'", data of another type than REG_DWORD raises
  // "Invalid data type for '<name>'". Shorter REG_DWORD data fills the low bytes.
  int ReadInteger(const std::string& name);
  // The text and a terminating zero byte as REG_SZ; "Failed to set data for '<name>'"
  // when the write is refused.
  void WriteString(const std::string& name, const std::string& value);
  // A 32-bit REG_DWORD; "Failed to set data for '<name>'" when the write is refused.
  void WriteInteger(const std::string& name, int value);
  bool DeleteValue(const std::string& name);

 private:
  HKEY BaseKey() const { return current_ ? current_ : root_; }
  bool OpenWith(const std::string& key, bool can_create, unsigned access);
  void PutData(const std::string& name, const void* data, unsigned size, unsigned type);

  HKEY root_;
  HKEY current_ = nullptr;
  std::string current_path_;
  unsigned access_;
  long last_error_ = ERROR_SUCCESS;
};
