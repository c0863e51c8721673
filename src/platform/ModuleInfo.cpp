// The names of C++ types as the compiler's ABI (the Itanium C++ ABI of GCC and Clang, on
// Linux and with mingw-w64 alike) spells and demangles them.
#include "platform/ModuleInfo.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

std::string CurrentExceptionTypeName() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  return type ? TypeName(*type) : std::string();
}
