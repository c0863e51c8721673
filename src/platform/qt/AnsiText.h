// Text bytes of the program are in the ANSI code page (Windows-1252 here); Qt wants
// Unicode.
#pragma once

#include <QString>

#include <string>

// Decodes ANSI bytes to Unicode, one character per byte. Bytes that the code page
// leaves undefined keep their value as the code point, as the system's own
// conversion does.
QString AnsiToQString(const std::string& bytes);
