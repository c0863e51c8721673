// A folder of its own per test, removed afterwards, and small file helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestrin-diagnostics-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
