// What CodePages.cpp needs from the system: its OEM and ANSI code pages and its
// character converters. posix/SystemCodePages.cpp implements it over the locale's name
// and iconv, win32/SystemCodePages.cpp over the system's own code pages.
#pragma once

#include <string>

#include "platform/CodePages.h"

// The pages the system uses: on Windows GetOEMCP and GetACP; on Linux the pages that
// CodePagesForLocale gives for SystemLocaleName.
CodePagePair SystemCodePagePair();

// Linux only: the name of the locale that character handling follows: LC_ALL, else
// LC_CTYPE, else LANG; "C" when none is set.
std::string SystemLocaleName();

// Whether the system can convert text in codePage at all.
bool SystemHasCodePage(int codePage);

// Decodes bytes in codePage to UTF-32. A byte or sequence that the page leaves
// undefined becomes U+FFFF, one per byte.
std::u32string SystemDecode(int codePage, const std::string& bytes);

// Encodes one character in codePage; empty when the page lacks it. With
// `transliterate`, a character the page lacks may become a look-alike sequence.
std::string SystemEncode(int codePage, char32_t ch, bool transliterate);
