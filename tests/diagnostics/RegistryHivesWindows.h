// The Debug keys of the real registry (HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE
// \Software\Quillon\Debug) set from the lines of a .reg file, through the system's own
// "reg import"; removed through the registry calls. The tests that include this
// include no portable header beside <windows.h>. Each setting replaces the key as a whole; both keys are removed again
// when the object goes. Tests that use it change the registry of the whole Wine prefix
// (or machine), so CTest runs them one at a time.
#pragma once

#include <process.h>
#include <windows.h>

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
  void SetUser(const char* values) { Set(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", values); }
  void SetMachine(const char* values) { Set(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", values); }

 private:
  void Set(HKEY root, const std::string& rootName, const char* values) const {
    RegDeleteTreeA(root, "Software\\Quillon\\Debug");
    RegDeleteKeyA(root, "Software\\Quillon\\Debug");
    if (values == nullptr) return;
    const std::string key = rootName + "\\Software\\Quillon\\Debug";
    const std::string file = dir_ / "debug.reg";
    WriteFile(file, "Windows Registry Editor Version 5.00\r\n\r\n[" + key + "]\r\n" + values + "\r\n");
    _spawnlp(_P_WAIT, "reg.exe", "reg", "import", file.c_str(), nullptr);
  }

  const TempDir& dir_;
};
