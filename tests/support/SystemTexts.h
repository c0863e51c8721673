// The system's own texts that messages quote, as this system words them.
#pragma once

#include <string>

#ifdef _WIN32
#include "platform/win32/SystemErrorText.h"
#endif

// The text of the error for a file that does not exist.
inline std::string FileNotFoundText() {
#ifdef _WIN32
  return SystemErrorText(2);  // ERROR_FILE_NOT_FOUND
#else
  return "No such file or directory";
#endif
}
