// The Win32-style registry calls over the hive files. A handle names a hive and a key
// path in it; every call looks at the file afresh (parsing it again only when it has
// changed), so a handle sees what other processes wrote since it was opened.
#include <cstring>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/posix/RegistryFile.h"

// A handle copies its path names rather than pointing into a tree, so each call walks the current
// parse of the file.
struct RegKey {
  RegHive hive;
  // Access mask from open or create. The value calls check KEY_QUERY_VALUE or KEY_SET_VALUE
  // against it.
  unsigned access;
  // Set only on the two static root handles, which RegCloseKey must not delete.
  bool predefined;
  std::vector<std::string> path;  // UTF-8 names below the hive's root key
};

namespace {

// An empty path means the hive's root key itself.
constinit RegKey g_current_user{RegHive::CurrentUser, KEY_ALL_ACCESS, true, {}};
constinit RegKey g_local_machine{RegHive::LocalMachine, KEY_ALL_ACCESS, true, {}};

// Access bits that need the hive file to be replaceable. RegOpenKeyExA checks them up front, and
// UpdateHive checks again on each write.
constexpr unsigned kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// Used only when the file is created; ReplaceFile keeps an existing file's mode.
unsigned NewFileMode(RegHive hive) { return hive == RegHive::CurrentUser ? 0600 : 0644; }

bool IsStringType(unsigned type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Splits an ANSI subkey path into UTF-8 names; false for an empty name inside the path
// (a leading backslash, two in a row) or a name the store cannot hold. One trailing
// backslash is allowed.
bool SplitPath(const char* subkey, std::vector<std::string>& names) {
  // A null or empty subkey adds no names, so the handle opens the base key itself.
  if (!subkey || !*subkey) return true;
  std::string path = AnsiToUtf8(subkey);
  // Example: "A\\B\\" becomes "A\\B", giving names A and B. "\\A" gives an empty first name, which
  // IsValidKeyName refuses.
  if (path.back() == '\\') path.pop_back();
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('\\', start);
    std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Counts only this subkey's names. RegCreateKeyExA checks the combined depth again.
    if (!IsValidKeyName(name) || names.size() >= kMaxKeyDepth) return false;
    names.push_back(std::move(name));
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// The key a handle plus further names lead to, or null. On success names are replaced
// by the spelling the store keeps.
RegKeyNode* Walk(const RegKeyNode& root, RegHive hive, std::vector<std::string>& names) {
  RegKeyNode* key = root.FindSubkey(HiveRootName(hive));
  for (std::string& name : names) {
    if (!key) return nullptr;
    key = key->FindSubkey(name);
    // Later handles carry the stored spelling, whatever case the caller used.
    if (key) name = key->Name();
  }
  return key;
}

RegKeyNode& Create(RegKeyNode& root, RegHive hive, const std::vector<std::string>& names, bool* created) {
  // The root key is added without reporting, so adding it alone does not count as a change and is
  // not written.
  RegKeyNode* key = &root.AddSubkey(HiveRootName(hive));
  *created = false;
  for (const std::string& name : names) {
    bool added = false;
    key = &key->AddSubkey(name, &added);
    *created = *created || added;
  }
  return *key;
}

std::vector<std::string> FullPath(HKEY base, const std::vector<std::string>& names) {
  std::vector<std::string> path = base->path;
  path.insert(path.end(), names.begin(), names.end());
  return path;
}

long NewHandle(HKEY base, std::vector<std::string> path, unsigned access, HKEY* result) {
  *result = new RegKey{base->hive, access, false, std::move(path)};
  return ERROR_SUCCESS;
}

// The value's data as the "A" calls deliver it.
Bytes AnsiData(const RegValue& value) {
  if (IsStringType(value.type)) return Utf16leToAnsi(value.data.data(), value.data.size());
  return value.data;
}

std::string ValueName(const char* name) { return name ? AnsiToUtf8(name) : std::string(); }

}  // namespace

const HKEY HKEY_CURRENT_USER = &g_current_user;
const HKEY HKEY_LOCAL_MACHINE = &g_local_machine;

long RegOpenKeyExA(HKEY root, const char* subkey, unsigned, unsigned access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!root) return ERROR_INVALID_HANDLE;
  std::vector<std::string> names;
  if (!SplitPath(subkey, names)) return ERROR_BAD_PATHNAME;
  const std::string file = HivePath(root->hive);
  HiveLoad hive = LoadHive(file);
  if (hive.error != ERROR_SUCCESS) return hive.error;
  std::vector<std::string> path = FullPath(root, names);
  // An empty path succeeds even when the file has no root key, so a missing or empty hive still
  // opens at its root.
  if (!Walk(*hive.root, root->hive, path) && !path.empty()) return ERROR_FILE_NOT_FOUND;
  if ((access & kWriteAccess) && CheckHiveWritable(file) != ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
  return NewHandle(root, std::move(path), access, result);
}

long RegCreateKeyExA(HKEY root, const char* subkey, unsigned, char*, unsigned, unsigned access, void*,
                     HKEY* result, unsigned* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!root) return ERROR_INVALID_HANDLE;
  std::vector<std::string> names;
  if (!SplitPath(subkey, names)) return ERROR_BAD_PATHNAME;
  std::vector<std::string> path = FullPath(root, names);
  if (path.size() > kMaxKeyDepth) return ERROR_BAD_PATHNAME;
  bool created = false;
  const long error = UpdateHive(
      HivePath(root->hive),
      [&](RegKeyNode& tree, bool* changed) {
        // Only added keys mark the tree changed, so opening an existing key never rewrites the
        // file.
        Create(tree, root->hive, path, &created);
        *changed = created;
        // Rewrites the captured path to stored spellings for the returned handle.
        Walk(tree, root->hive, path);
        return ERROR_SUCCESS;
      },
      NewFileMode(root->hive));
  if (error != ERROR_SUCCESS) return error;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return NewHandle(root, std::move(path), access, result);
}

long RegQueryValueExA(HKEY key, const char* name, unsigned* reserved, unsigned* type, unsigned char* data,
                      unsigned* size) {
  if (!key) return ERROR_INVALID_HANDLE;
  // A buffer with no size is refused, while a null buffer with a size asks only for the length.
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  if (!(key->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  HiveLoad hive = LoadHive(HivePath(key->hive));
  if (hive.error != ERROR_SUCCESS) return hive.error;
  std::vector<std::string> path = key->path;
  const RegKeyNode* node = Walk(*hive.root, key->hive, path);
  const RegValue* value = node ? node->FindValue(ValueName(name)) : nullptr;
  if (!value) return ERROR_FILE_NOT_FOUND;
  // String data is measured after conversion to ANSI. Six UTF-16LE bytes of "ab\0" report 3.
  const Bytes bytes = AnsiData(*value);
  const auto needed = static_cast<unsigned>(bytes.size());
  if (type) *type = value->type;
  // On a short buffer nothing is copied, and *size tells the caller how much to allocate.
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, bytes.data(), needed);
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

long RegSetValueExA(HKEY key, const char* name, unsigned, unsigned type, const unsigned char* data, unsigned size) {
  if (!key) return ERROR_INVALID_HANDLE;
  if (!data && size) return ERROR_INVALID_PARAMETER;
  if (!(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  RegValue value{ValueName(name), type, Bytes(data, data + size)};
  if (!IsValidValueName(value.name)) return ERROR_INVALID_PARAMETER;
  // Each ANSI byte widens to UTF-16LE. Three bytes "ab\0" are stored as 6.
  if (IsStringType(type)) value.data = AnsiToUtf16le(value.data.data(), value.data.size());
  return UpdateHive(
      HivePath(key->hive),
      [&](RegKeyNode& tree, bool* changed) {
        std::vector<std::string> path = key->path;
        RegKeyNode* node = Walk(tree, key->hive, path);
        // The key may have been removed by another process since open. The error leaves the file
        // unwritten.
        if (!node) return ERROR_FILE_NOT_FOUND;
        node->SetValue(std::move(value));
        *changed = true;
        return ERROR_SUCCESS;
      },
      NewFileMode(key->hive));
}

long RegDeleteValueA(HKEY key, const char* name) {
  if (!key) return ERROR_INVALID_HANDLE;
  if (!(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return UpdateHive(
      HivePath(key->hive),
      [&](RegKeyNode& tree, bool* changed) {
        std::vector<std::string> path = key->path;
        RegKeyNode* node = Walk(tree, key->hive, path);
        *changed = node && node->DeleteValue(ValueName(name));
        return *changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
      },
      NewFileMode(key->hive));
}

std::string CurrentUserHiveLocation() { return HivePath(RegHive::CurrentUser); }

long RegCloseKey(HKEY key) {
  if (!key) return ERROR_INVALID_HANDLE;
  // Predefined handles are statics, not heap objects from NewHandle.
  if (!key->predefined) delete key;
  return ERROR_SUCCESS;
}
