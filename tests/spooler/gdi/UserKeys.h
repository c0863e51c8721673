// Keys and values of the current user's hive changed through the system's own calls:
// the portable registry has no key deletion, the setup mode's tests need a clean
// start, and the window tests set the display's settings for the processes they start.
#pragma once

#include <optional>
#include <string>

// Deletes HKEY_CURRENT_USER\<path> with every subkey and value; true when it is gone.
bool DeleteUserKey(const std::string& path);

// A DWORD value of HKEY_CURRENT_USER\<path> set for as long as the object lives; its
// earlier value (or its absence) comes back when the object goes. The value is the
// Wine prefix's (or the user's), seen by every process that starts meanwhile.
class ScopedUserDword {
 public:
  ScopedUserDword(std::string path, std::string name, unsigned value);
  ~ScopedUserDword();
  ScopedUserDword(const ScopedUserDword&) = delete;
  ScopedUserDword& operator=(const ScopedUserDword&) = delete;

 private:
  std::string path_, name_;
  std::optional<unsigned> earlier_;
};
