#include "platform/Registry.h"

// Placeholder bodies until the store lands: every key is missing.
const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(0x80000001);
const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(0x80000002);

long RegOpenKeyExA(HKEY, const char*, unsigned, unsigned, HKEY* result) {
  if (result) *result = nullptr;
  return ERROR_FILE_NOT_FOUND;
}
long RegQueryValueExA(HKEY, const char*, unsigned*, unsigned*, unsigned char*, unsigned*) {
  return ERROR_FILE_NOT_FOUND;
}
long RegCloseKey(HKEY) { return ERROR_SUCCESS; }
long RegCreateKeyExA(HKEY, const char*, unsigned, char*, unsigned, unsigned, void*, HKEY* result, unsigned*) {
  if (result) *result = nullptr;
  return ERROR_ACCESS_DENIED;
}
long RegSetValueExA(HKEY, const char*, unsigned, unsigned, const unsigned char*, unsigned) {
  return ERROR_ACCESS_DENIED;
}
long RegDeleteValueA(HKEY, const char*) { return ERROR_FILE_NOT_FOUND; }

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}
TRegistry::TRegistry(unsigned access) : root_(HKEY_CURRENT_USER), access_(access) {}
TRegistry::~TRegistry() { CloseKey(); }
void TRegistry::SetRootKey(HKEY root) { CloseKey(); root_ = root; }
bool TRegistry::OpenKey(const std::string&, bool) { return false; }
bool TRegistry::OpenKeyReadOnly(const std::string&) { return false; }
void TRegistry::CloseKey() { current_ = nullptr; current_path_.clear(); }
bool TRegistry::KeyExists(const std::string&) { return false; }
bool TRegistry::ValueExists(const std::string&) { return false; }
int TRegistry::GetDataSize(const std::string&) { return -1; }
TRegDataType TRegistry::GetDataType(const std::string&) { return rdUnknown; }
bool TRegistry::GetDataInfo(const std::string&, TRegDataInfo&) { return false; }
std::string TRegistry::ReadString(const std::string&) { return {}; }
int TRegistry::ReadInteger(const std::string&) { return 0; }
void TRegistry::WriteString(const std::string&, const std::string&) {}
void TRegistry::WriteExpandString(const std::string&, const std::string&) {}
void TRegistry::WriteInteger(const std::string&, int) {}
bool TRegistry::DeleteValue(const std::string&) { return false; }
