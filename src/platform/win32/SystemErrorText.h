// The system's own text for an error code, as the class library's SysErrorMessage
// gives it.
#pragma once

#include <string>

// FormatMessageA's text for `error` without its trailing blanks, line ends and full
// stop; empty when the system has none.
std::string SystemErrorText(unsigned long error);
