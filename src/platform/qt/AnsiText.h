// Text bytes of the program are in the ANSI code page (platform/CodePages.h); Qt wants
// Unicode.
#pragma once

#include <QString>

#include <string>

// Decodes ANSI bytes to Unicode with the process's ANSI page, one character per byte.
// Bytes that the page leaves undefined keep their value as the code point, as the
// system's own conversion does.
QString AnsiToQString(const std::string& bytes);
