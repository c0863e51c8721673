// Whether the test runs under Wine rather than on Windows itself, for the few places
// where Wine cannot do what Windows does and a test can only say so.
#pragma once

#ifdef _WIN32
#include <windows.h>

inline bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#else
inline bool RunningUnderWine() { return false; }
#endif
