// The registry calls go to the system's registry; a key handle is the system's own.
#include "platform/Registry.h"

#include "platform/win32/SystemCalls.h"

namespace {

// An HKEY and the win32 layer's void* handle are the same pointer, so a key passes between the two
// with a cast alone.
HKEY KeyOf(void* handle) { return static_cast<HKEY>(handle); }
void* HandleOf(HKEY key) { return static_cast<void*>(key); }

}  // namespace

const HKEY HKEY_CURRENT_USER = KeyOf(win32::CurrentUserKey());
const HKEY HKEY_LOCAL_MACHINE = KeyOf(win32::LocalMachineKey());

// The options argument is ignored; on failure *result is set to null, so a caller never keeps a
// stale key.
long RegOpenKeyExA(HKEY root, const char* subkey, unsigned, unsigned access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  void* opened = nullptr;
  const long error = win32::RegOpen(HandleOf(root), subkey, access, &opened);
  *result = error == ERROR_SUCCESS ? KeyOf(opened) : nullptr;
  return error;
}

// The class, options and security arguments are ignored, and `disposition` is passed straight to
// the win32 layer.
long RegCreateKeyExA(HKEY root, const char* subkey, unsigned, char*, unsigned, unsigned access, void*,
                     HKEY* result, unsigned* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  void* opened = nullptr;
  const long error = win32::RegCreate(HandleOf(root), subkey, access, &opened, disposition);
  *result = error == ERROR_SUCCESS ? KeyOf(opened) : nullptr;
  return error;
}

long RegQueryValueExA(HKEY key, const char* name, unsigned* reserved, unsigned* type, unsigned char* data,
                      unsigned* size) {
  // A non-null reserved pointer, or a data buffer without a size, is refused before the registry
  // is asked.
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  return win32::RegQuery(HandleOf(key), name, type, data, size);
}

// Unlike the query, no argument is checked here, and the reserved one is dropped.
long RegSetValueExA(HKEY key, const char* name, unsigned, unsigned type, const unsigned char* data, unsigned size) {
  return win32::RegSet(HandleOf(key), name, type, data, size);
}

long RegDeleteValueA(HKEY key, const char* name) { return win32::RegDelete(HandleOf(key), name); }

long RegCloseKey(HKEY key) { return win32::RegClose(HandleOf(key)); }

// The settings live in the real registry; a user edits them with regedit.
std::string CurrentUserHiveLocation() { return "HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin"; }
