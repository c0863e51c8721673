// The module that holds an address: the allocation that the address lies in, as
// VirtualQuery reports it, is the module's image when the loader names a file for it.
#include "platform/system/ModuleInfo.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Module paths may be longer than MAX_PATH; static, so that the fault handler needs
// neither heap nor much stack. The program asks from its one thread only.
char g_modulePath[32768];

bool Locate(const void* address, ModuleLocation* out) {
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(address, &region, sizeof region) == 0 || region.State != MEM_COMMIT) return false;
  const HMODULE module = static_cast<HMODULE>(region.AllocationBase);
  const DWORD length = GetModuleFileNameA(module, g_modulePath, sizeof g_modulePath);
  if (length == 0 || length >= sizeof g_modulePath) return false;
  const char* name = g_modulePath;
  for (const char* at = g_modulePath; *at != '\0'; ++at) {
    if (*at == '\\' || *at == '/') name = at + 1;
  }
  std::size_t nameLength = std::strlen(name);
  if (nameLength > sizeof out->fileName - 1) nameLength = sizeof out->fileName - 1;
  std::memcpy(out->fileName, name, nameLength);
  out->fileName[nameLength] = '\0';
  out->base = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
  return true;
}

}  // namespace

bool FindModule(const void* address, ModuleLocation* out) { return Locate(address, out); }

// The fault handler can ask the system directly: neither call allocates, and the
// loader's lock that GetModuleFileNameA takes is one the faulting thread may take again
// even when the fault happened inside the loader, so there is nothing to take in
// advance.
void SnapshotModules() {}

bool FindModuleInSnapshot(const void* address, ModuleLocation* out) { return Locate(address, out); }
