/*
 * Asks FormatMessageA for the system's message for an error code and trims its tail.
 */
#include "platform/win32/SystemErrorText.h"

#include <windows.h>

std::string SystemErrorText(unsigned long error) {
  char buffer[1024];
  // A zero length, for a code without text, gives an empty string.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                buffer, sizeof buffer, nullptr);
  while (length > 0 && (static_cast<unsigned char>(buffer[length - 1]) <= ' ' || buffer[length - 1] == '.')) --length;
  return std::string(buffer, length);
}
