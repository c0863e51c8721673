// The Debug keys of the real registry (HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE
// \Software\Quillon\Debug) set from the lines of a .reg file, through the system's own
// "reg import". Each setting replaces the key as a whole; both keys are removed again
// when the object goes. Tests that use it change the registry of the whole Wine prefix
// (or machine), so CTest runs them one at a time.
#pragma once

#include <process.h>

#include <string>

#include "../support/TempDir.h"

class RegistryHives {
 public:
  explicit RegistryHives(const TempDir& dir) : dir_(dir) {
    SetUser(nullptr);
    SetMachine(nullptr);
  }
  ~RegistryHives() {
    SetUser(nullptr);
    SetMachine(nullptr);
  }
  RegistryHives(const RegistryHives&) = delete;
  RegistryHives& operator=(const RegistryHives&) = delete;

  // The values under the user's Debug key; null: no key at all.
  void SetUser(const char* values) { Set("HKEY_CURRENT_USER", values); }
  void SetMachine(const char* values) { Set("HKEY_LOCAL_MACHINE", values); }

 private:
  void Set(const std::string& root, const char* values) const {
    const std::string key = root + "\\Software\\Quillon\\Debug";
    _spawnlp(_P_WAIT, "reg.exe", "reg", "delete", key.c_str(), "/f", nullptr);
    if (values == nullptr) return;
    const std::string file = dir_ / "debug.reg";
    WriteFile(file, "Windows Registry Editor Version 5.00\r\n\r\n[" + key + "]\r\n" + values + "\r\n");
    _spawnlp(_P_WAIT, "reg.exe", "reg", "import", file.c_str(), nullptr);
  }

  const TempDir& dir_;
};
