#include "UserKeys.h"

#include <windows.h>

bool DeleteUserKey(const std::string& path) {
  const LSTATUS status = RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}
