/*
 * Decodes the program's ANSI bytes into a Qt string.
 */
#include "platform/qt/AnsiText.h"

#include "platform/CodePages.h"

QString AnsiToQString(const std::string& bytes) { return QString::fromStdU16String(AnsiToUnicode(bytes)); }
