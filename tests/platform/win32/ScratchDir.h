// A folder of its own per test on Windows, removed with everything in it afterwards
// (support/ScratchFolder.h makes its folders with POSIX calls).
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include "support/Files.h"
#include <system_error>

class TempDir {
 public:
  // The folder is <temp>/<prefix>-<random hex>, created by this process alone (a name
  // that exists already is never reused); the prefix tells whose folder a leftover is.
  explicit TempDir(const std::string& prefix = "kestrin-test") {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "-%08x", static_cast<unsigned>(random()));
      const std::filesystem::path candidate = temp / (prefix + suffix);
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        path_ = candidate;
        return;
      }
      if (error) throw std::runtime_error("cannot create a folder in " + temp.string());
    }
    throw std::runtime_error("no free temporary folder name in " + temp.string());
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
