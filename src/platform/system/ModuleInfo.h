// What the loader and the run time know about code: which module (the executable or a
// shared library) holds an address and where that module begins, and the names of C++
// types.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

struct ModuleLocation {
  char fileName[261];       // the module's file name without its folder, cut to 260
  std::uintptr_t base = 0;  // the module's base address as the loader maps it
};

// Finds the module whose mapped segments contain `address`, asking the loader now.
// False when the address lies in no module.
bool FindModule(const void* address, ModuleLocation* out);

// Takes a snapshot of the loaded modules into static storage for
// FindModuleInSnapshot. Call again after libraries are loaded.
void SnapshotModules();
// Same question as FindModule, answered from the last snapshot without allocating or
// taking the loader's lock: safe inside a signal handler.
bool FindModuleInSnapshot(const void* address, ModuleLocation* out);

// The readable (demangled) name of a type, e.g. "std::runtime_error".
std::string TypeName(const std::type_info& type);
// The readable name of the type of the exception being handled; "" when there is none.
std::string CurrentExceptionTypeName();
