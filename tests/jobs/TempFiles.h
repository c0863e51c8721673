// Job files for tests, in a folder of their own that goes away with the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../diagnostics/TempDir.h"

class TempFolder {
 public:
  const std::filesystem::path& Path() const { return dir_.Path(); }

  // Writes (or replaces) the file `name` in the folder; returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    WriteFile(dir_.Path() / name, bytes);
    return dir_ / name;
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    return Write(name, std::string(bytes.begin(), bytes.end()));
  }

 private:
  TempDir dir_;
};
