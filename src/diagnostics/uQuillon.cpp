#include "diagnostics/uQuillon.h"

#include "platform/Registry.h"

namespace {

const char* const kDebugKey = "Software\\Quillon\\Debug";

bool g_logSwitchRead = false;
bool g_exceptionLogging = false;

// Reads the switch under one root. False when the key cannot be opened or the value
// cannot be read into 4 bytes; then `on` is left alone and the next root is asked.
bool ReadSwitch(HKEY root, const char* name, bool& on) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kDebugKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  // A value with no data leaves the buffer as it was: zero, so the switch reads off.
  unsigned char buffer[4] = {0, 0, 0, 0};
  unsigned size = sizeof buffer;
  const long result = RegQueryValueExA(key, name, nullptr, nullptr, buffer, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return false;
  on = buffer[0] != 0;
  return true;
}

}  // namespace

bool DebugOption(const std::string& name) {
  try {
    bool on = false;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      if (ReadSwitch(root, name.c_str(), on)) return on;
    }
  } catch (...) {
    // A switch that cannot be read is off; nothing is reported.
  }
  return false;
}

void InitialiseLogSwitch() {
  if (g_logSwitchRead) return;
  g_logSwitchRead = true;
  g_exceptionLogging = DebugOption("ExceptionLogging");
}

bool ExceptionLoggingOn() { return g_exceptionLogging; }

void SetExceptionLoggingForTesting(bool on) {
  g_logSwitchRead = true;
  g_exceptionLogging = on;
}
