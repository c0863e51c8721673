// A private pair of hive folders per test: XDG_CONFIG_HOME and XDG_CONFIG_DIRS point
// into a temporary folder while the object lives, and are restored afterwards.
#pragma once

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

#include "../support/TempDir.h"

class RegistryScratch {
 public:
  RegistryScratch() {
    Save("XDG_CONFIG_HOME", saved_home_);
    Save("XDG_CONFIG_DIRS", saved_dirs_);
    setenv("XDG_CONFIG_HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", ((root_ / "etc").string() + ":" + (root_ / "other").string()).c_str(), 1);
  }
  ~RegistryScratch() {
    Restore("XDG_CONFIG_HOME", saved_home_);
    Restore("XDG_CONFIG_DIRS", saved_dirs_);
  }
  RegistryScratch(const RegistryScratch&) = delete;
  RegistryScratch& operator=(const RegistryScratch&) = delete;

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
  static void Save(const char* name, std::optional<std::string>& slot) {
    if (const char* value = std::getenv(name)) slot = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) setenv(name, slot->c_str(), 1);
    else unsetenv(name);
  }

  TempDir dir_{"kestrin-reg"};
  const std::filesystem::path& root_ = dir_.Path();
  std::optional<std::string> saved_home_, saved_dirs_;
};
