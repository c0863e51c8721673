/*
 * Looks up the system's message text for a Win32 error code.
 */
#include "platform/win32/gdi/SystemErrorText.h"

#include <windows.h>

std::string SystemErrorText(unsigned long error) {
  if (error == 0) return "";
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                sizeof text, nullptr);
  // Trims trailing CR, LF, spaces and periods, so a message ending ".\r\n" loses all three.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ' ||
                        text[length - 1] == '.'))
    --length;
  return std::string(text, length);
}
