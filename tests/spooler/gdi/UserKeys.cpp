/*
 * Changes the current user's hive through the system's registry calls: deletes a whole key tree,
 * and sets a DWORD value for a scope, with the destructor writing back the earlier state.
 */
#include "UserKeys.h"

#include <windows.h>

#include <utility>

bool DeleteUserKey(const std::string& path) {
  const LSTATUS status = RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
  // A key that is already gone counts as deleted, so a clean start needs no check beforehand.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

namespace {

std::optional<unsigned> ReadUserDword(const std::string& path, const std::string& name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

void WriteUserDword(const std::string& path, const std::string& name, std::optional<unsigned> value) {
  // An empty optional means there was no value, so restoring it means deleting it.
  if (!value) {
    RegDeleteKeyValueA(HKEY_CURRENT_USER, path.c_str(), name.c_str());
    return;
  }
  const DWORD data = *value;
  RegSetKeyValueA(HKEY_CURRENT_USER, path.c_str(), name.c_str(), REG_DWORD, &data, sizeof data);
}

}  // namespace

ScopedUserDword::ScopedUserDword(std::string path, std::string name, unsigned value)
    : path_(std::move(path)), name_(std::move(name)), earlier_(ReadUserDword(path_, name_)) {
  WriteUserDword(path_, name_, value);
}

ScopedUserDword::~ScopedUserDword() { WriteUserDword(path_, name_, earlier_); }
