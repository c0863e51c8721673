#include "platform/system/ModulePath.h"

#include <windows.h>

#include <vector>

// GetModuleFileNameA cuts a path that does not fit and says so only through the length
// it returns; the buffer grows until the whole path fits (paths longer than MAX_PATH
// included, up to the system's limit of 32767 characters).
std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
    if (length == 0) return std::string();
    if (length < size) return std::string(buffer.data(), length);
    if (buffer.size() > 32768) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}
