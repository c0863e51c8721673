// Named objects are named file mappings on the paging file, in the session's local
// object namespace; the system closes a process's handles when it ends.
#include "platform/system/NamedLock.h"

#include <windows.h>

#include "platform/win32/SystemErrorText.h"

NamedObjectHandle CreateNamedObject(const std::string& name, bool& alreadyExists, std::string& problem) {
  alreadyExists = false;
  problem.clear();
  const HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 1, name.c_str());
  if (mapping == nullptr) {
    problem = "The lock object \"" + name + "\" cannot be created: " + SystemErrorText(GetLastError()) + ".";
    return 0;
  }
  alreadyExists = GetLastError() == ERROR_ALREADY_EXISTS;
  return reinterpret_cast<NamedObjectHandle>(mapping);
}

bool CloseNamedObject(NamedObjectHandle handle) {
  if (handle == 0) return false;
  return CloseHandle(reinterpret_cast<HANDLE>(handle)) != 0;
}

// Unprefixed names are created in the session's namespace, which every process of the
// session shares.
std::string NamedObjectFolder() { return "Local\\"; }
