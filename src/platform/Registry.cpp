// TRegistry over the Win32-style calls; the calls themselves live with the store
// (posix/RegistryFileKeys.cpp).
#include "platform/Registry.h"

#include <cstring>
#include <vector>

#include "platform/Exceptions.h"

namespace {

// Fail("Invalid data type for '", "Width") raises "Invalid data type for 'Width'".
[[noreturn]] void Fail(const char* format_start, const std::string& name) {
  throw ERegistryException(std::string(format_start) + name + "'");
}

[[noreturn]] void ReadError(const std::string& name) { Fail("Invalid data type for '", name); }
[[noreturn]] void GetDataError(const std::string& name) { Fail("Failed to get data for '", name); }
[[noreturn]] void SetDataError(const std::string& name) { Fail("Failed to set data for '", name); }

// REG_MULTI_SZ, REG_QWORD and REG_NONE all become rdUnknown.
TRegDataType DataTypeOf(unsigned type) {
  switch (type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

// An empty key counts as relative, so it reopens the open key, or the root when none is open.
bool IsRelative(const std::string& key) { return key.empty() || key.front() != '\\'; }

}  // namespace

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}

TRegistry::TRegistry(unsigned access) : root_(HKEY_CURRENT_USER), access_(access) {}

TRegistry::~TRegistry() { CloseKey(); }

// Setting the same root keeps the open key open.
void TRegistry::SetRootKey(HKEY root) {
  if (root == root_) return;
  CloseKey();
  root_ = root;
}

void TRegistry::CloseKey() {
  // A null current_ means the root is in use; the root handle itself is never closed.
  if (current_) RegCloseKey(current_);
  current_ = nullptr;
  current_path_.clear();
}

// A path with a leading backslash starts at the root key; any other continues from
// the open key.
bool TRegistry::OpenWith(const std::string& key, bool can_create, unsigned access) {
  const bool relative = IsRelative(key);
  const std::string subkey = relative ? key : key.substr(1);
  // A relative path with no open key starts at the root.
  const HKEY base = relative && current_ ? current_ : root_;
  HKEY opened = nullptr;
  // An empty subkey opens a new handle to the base instead of creating anything.
  if (!can_create || subkey.empty())
    last_error_ = RegOpenKeyExA(base, subkey.c_str(), 0, access, &opened);
  else
    last_error_ = RegCreateKeyExA(base, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                  &opened, nullptr);
  // On failure the previously open key and its path stay as they were.
  if (last_error_ != ERROR_SUCCESS) return false;
  // With "Software\\A" open, "B" gives "Software\\A\\B"; "\\B" gives "B". This is built before
  // CloseKey clears current_path_.
  std::string path = relative && current_ && !current_path_.empty() ? current_path_ + "\\" + subkey : subkey;
  // The old key is closed only after the new one is open, because it may have been the base of the
  // open.
  CloseKey();
  current_ = opened;
  current_path_ = std::move(path);
  return true;
}

bool TRegistry::OpenKey(const std::string& key, bool can_create) { return OpenWith(key, can_create, access_); }

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  if (!OpenWith(key, false, KEY_READ)) return false;
  // Later OpenKey calls on this accessor also use KEY_READ.
  access_ = KEY_READ;
  return true;
}

bool TRegistry::GetDataInfo(const std::string& name, TRegDataInfo& info) {
  unsigned type = REG_NONE, size = 0;
  // Null data asks only for type and size.
  last_error_ = RegQueryValueExA(BaseKey(), name.c_str(), nullptr, &type, nullptr, &size);
  // Cleared before the check, so a failed lookup leaves rdUnknown and size 0.
  info = {};
  if (last_error_ != ERROR_SUCCESS) return false;
  info.RegData = DataTypeOf(type);
  info.DataSize = static_cast<int>(size);
  return true;
}

bool TRegistry::ValueExists(const std::string& name) {
  TRegDataInfo info;
  return GetDataInfo(name, info);
}

int TRegistry::GetDataSize(const std::string& name) {
  TRegDataInfo info;
  return GetDataInfo(name, info) ? info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
  TRegDataInfo info;
  return GetDataInfo(name, info) ? info.RegData : rdUnknown;
}

std::string TRegistry::ReadString(const std::string& name) {
  const int length = GetDataSize(name);
  // A missing value (-1) or empty data returns empty without a type check, so even an empty
  // REG_DWORD reads as "".
  if (length <= 0) return {};
  std::vector<unsigned char> buffer(static_cast<std::size_t>(length));
  unsigned type = REG_NONE, size = static_cast<unsigned>(length);
  last_error_ = RegQueryValueExA(BaseKey(), name.c_str(), nullptr, &type, buffer.data(), &size);
  if (last_error_ != ERROR_SUCCESS) GetDataError(name);
  if (type != REG_SZ && type != REG_EXPAND_SZ) ReadError(name);
  const auto* text = reinterpret_cast<const char*>(buffer.data());
  // strnlen stops at the first zero byte or at the bytes returned, so unterminated text is kept
  // whole.
  return std::string(text, strnlen(text, size));
}

int TRegistry::ReadInteger(const std::string& name) {
  // Zeroed so that shorter REG_DWORD data leaves the high bytes 0.
  unsigned char buffer[4] = {0, 0, 0, 0};
  unsigned type = REG_NONE, size = sizeof buffer;
  last_error_ = RegQueryValueExA(BaseKey(), name.c_str(), nullptr, &type, buffer, &size);
  if (last_error_ != ERROR_SUCCESS) GetDataError(name);
  if (type != REG_DWORD) ReadError(name);
  // Little-endian bytes: 2A 00 00 00 gives 42, and FF FF FF FF gives -1 after the cast.
  const unsigned value = buffer[0] | (buffer[1] << 8) | (buffer[2] << 16) | (static_cast<unsigned>(buffer[3]) << 24);
  return static_cast<int>(value);
}

void TRegistry::PutData(const std::string& name, const void* data, unsigned size, unsigned type) {
  last_error_ = RegSetValueExA(BaseKey(), name.c_str(), 0, type, static_cast<const unsigned char*>(data), size);
  if (last_error_ != ERROR_SUCCESS) SetDataError(name);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  // The +1 stores the zero byte that c_str() puts after the text.
  PutData(name, value.c_str(), static_cast<unsigned>(value.size() + 1), REG_SZ);
}

void TRegistry::WriteInteger(const std::string& name, int value) {
  const auto bits = static_cast<unsigned>(value);
  // Lowest byte first: -1 is stored as FF FF FF FF, and 258 as 02 01 00 00.
  const unsigned char data[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                 static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
  PutData(name, data, sizeof data, REG_DWORD);
}

bool TRegistry::DeleteValue(const std::string& name) {
  last_error_ = RegDeleteValueA(BaseKey(), name.c_str());
  // A missing value gives false, with the code left in LastError().
  return last_error_ == ERROR_SUCCESS;
}
