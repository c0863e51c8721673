// Removes keys from the current user's hive through the system's own call: the
// portable registry has no key deletion, the setup mode's tests need a clean start.
#pragma once

#include <string>

// Deletes HKEY_CURRENT_USER\<path> with every subkey and value; true when it is gone.
bool DeleteUserKey(const std::string& path);
