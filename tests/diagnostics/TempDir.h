// The registry hives of the diagnostics tests: on Linux .reg files in a test's own
// temporary folder; on Windows the Debug keys of the real registry.
#pragma once

#ifdef _WIN32
#include "RegistryHivesWindows.h"
#else

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "../support/TempDir.h"

// The hives of the registry, in temporary XDG folders: the user's and the machine's
// .reg files with the given lines under their Debug keys (null: no file at all).
class RegistryHives {
 public:
  explicit RegistryHives(const TempDir& dir)
      : user_(dir.Path() / "config" / "quillon" / "user.reg"),
        machine_(dir.Path() / "xdg" / "quillon" / "system.reg") {
    setenv("XDG_CONFIG_HOME", (dir.Path() / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir.Path() / "xdg").c_str(), 1);
  }

  void SetUser(const char* values) { Write(user_, "HKEY_CURRENT_USER", values); }
  void SetMachine(const char* values) { Write(machine_, "HKEY_LOCAL_MACHINE", values); }
  const std::filesystem::path& UserFile() const { return user_; }

 private:
  static void Write(const std::filesystem::path& file, const char* root, const char* values) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (values == nullptr) return;
    WriteFile(file, std::string("Windows Registry Editor Version 5.00\r\n\r\n[") + root +
                        "\\Software\\Quillon\\Debug]\r\n" + values + "\r\n");
  }

  std::filesystem::path user_;
  std::filesystem::path machine_;
};

#endif
