// The Debug keys of the real registry (HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE
// \Software\Quillon\Debug) set from the lines of a .reg file, for the tests that the
// Linux build runs over private hive files (RegistryScratch.h). Both keys are removed
// when the object is made and again when it goes. The keys are the whole Wine prefix's
// (or machine's), so the tests that use this run one at a time (RESOURCE_LOCK
// wine_debug_keys) and child processes see the same values.
#pragma once

#include <stdexcept>
#include <string>

#include "support/ScratchFolder.h"
#include "support/Win32Fixture.h"

class RegistryScratch {
 public:
  RegistryScratch() {
    SetUserDebugValues(nullptr);
    SetMachineDebugValues(nullptr);
  }
  ~RegistryScratch() {
    SetUserDebugValues(nullptr);
    SetMachineDebugValues(nullptr);
  }
  RegistryScratch(const RegistryScratch&) = delete;
  RegistryScratch& operator=(const RegistryScratch&) = delete;

  // The user's and the machine's Debug key holding `values` (.reg lines); null: no key
  // at all. Each call replaces the key as a whole.
  void SetUserDebugValues(const char* values) const { Set(false, "HKEY_CURRENT_USER", values); }
  void SetMachineDebugValues(const char* values) const { Set(true, "HKEY_LOCAL_MACHINE", values); }

 private:
  void Set(bool machine, const char* root, const char* values) const {
    if (!RemoveDebugKey(machine)) throw std::runtime_error(std::string("cannot remove the Debug key of ") + root);
    if (values == nullptr) return;
    const std::string file = dir_ / "debug.reg";
    WriteFile(file, std::string("Windows Registry Editor Version 5.00\r\n\r\n[") + root +
                        "\\Software\\Quillon\\Debug]\r\n" + values + "\r\n");
    if (!ImportRegFile(file)) throw std::runtime_error("reg import failed for " + file);
  }

  ScratchFolder dir_{"kestrin-reg"};
};
