// A private pair of hive folders per test: XDG_CONFIG_HOME and XDG_CONFIG_DIRS point
// into a temporary folder while the object lives, and are restored afterwards. Child
// processes started meanwhile inherit them, so they read the same hives. On Windows
// the real registry's Debug keys stand in (RegistryScratchWindows.h).
#pragma once

#ifdef _WIN32
#include "RegistryScratchWindows.h"
#else

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "support/Files.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

class RegistryScratch {
 public:
  RegistryScratch() {
    environment_.Set("XDG_CONFIG_HOME", (root_ / "home").string());
    environment_.Set("XDG_CONFIG_DIRS", (root_ / "etc").string() + ":" + (root_ / "other").string());
  }

  const std::filesystem::path& Root() const { return root_; }
  std::string UserFile() const { return (root_ / "home/quillon/user.reg").string(); }
  std::string SystemFile() const { return (root_ / "etc/quillon/system.reg").string(); }

  static void Write(const std::string& file, const std::string& text) { WriteFile(file, text); }
  static std::optional<std::string> Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void WriteUser(const std::string& text) const { Write(UserFile(), text); }
  std::optional<std::string> ReadUser() const { return Read(UserFile()); }

  // The user's and the machine's hive holding `values` (.reg lines) under their Debug
  // keys; null: no hive file at all.
  void SetUserDebugValues(const char* values) const { WriteDebugKey(UserFile(), "HKEY_CURRENT_USER", values); }
  void SetMachineDebugValues(const char* values) const {
    WriteDebugKey(SystemFile(), "HKEY_LOCAL_MACHINE", values);
  }

  // Runs check in a child process as an unprivileged user (when the tests run as root,
  // which ignores file permissions), or directly otherwise; true when it returned true.
  bool AsUnprivileged(const std::function<bool()>& check) const {
    if (geteuid() != 0) return check();
    std::filesystem::permissions(root_, std::filesystem::perms::all);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
      if (entry.is_directory()) std::filesystem::permissions(entry.path(), std::filesystem::perms::all);
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  static void WriteDebugKey(const std::string& file, const char* root, const char* values) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (values == nullptr) return;
    WriteFile(file, std::string("Windows Registry Editor Version 5.00\r\n\r\n[") + root +
                        "\\Software\\Quillon\\Debug]\r\n" + values + "\r\n");
  }

  ScratchFolder dir_{"kestrin-reg"};
  const std::filesystem::path& root_ = dir_.Path();
  ScopedEnvironment environment_;
};

#endif
