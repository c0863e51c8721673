// Job files for tests, in a folder of their own that goes away with the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../support/TempDir.h"

class TempFolder : public TempDir {
 public:
  // Writes (or replaces) the file `name` in the folder; returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    WriteFile(Path() / name, bytes);
    return *this / name;
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    return Write(name, std::string(bytes.begin(), bytes.end()));
  }
};
