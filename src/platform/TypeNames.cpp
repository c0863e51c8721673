// Type names as GCC's C++ ABI spells them, the same with mingw-w64 as on Linux.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/system/ModuleInfo.h"

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

std::string CurrentExceptionTypeName() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  return type ? TypeName(*type) : std::string();
}
