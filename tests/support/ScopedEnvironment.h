// Changes to the test process's environment variables that last as long as the object:
// every variable it set or removed gets its earlier value back (or is removed again)
// when the object goes, even when an assertion ended the test early.
#pragma once

#include <cstdlib>

#include <map>
#include <optional>
#include <string>

#include "Environment.h"

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment() { Restore(); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    SetEnvironment(name.c_str(), value.c_str());
  }
  void Unset(const std::string& name) {
    Save(name);
    UnsetEnvironment(name.c_str());
  }

  // Gives every changed variable its earlier value back now.
  void Restore() {
    for (const auto& [name, value] : saved_) {
      if (value) SetEnvironment(name.c_str(), value->c_str());
      else UnsetEnvironment(name.c_str());
    }
    saved_.clear();
  }

 private:
  // Keeps the value from before the first change only.
  void Save(const std::string& name) {
    if (saved_.count(name)) return;
    const char* value = std::getenv(name.c_str());
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }

  std::map<std::string, std::optional<std::string>> saved_;
};
