// The system's text for a Win32 error code, for the end of an error message.
#pragma once

#include <string>

// ": <the system's message>" for a non-zero code, without the trailing line break;
// empty for 0 (GDI often fails without setting an error code).
std::string SystemErrorText(unsigned long code);
