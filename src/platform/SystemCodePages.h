// What CodePages.cpp needs from the system: the locale's name and its character
// converters. posix/SystemCodePages.cpp implements it over the environment and iconv.
#pragma once

#include <string>

// The name of the locale that character handling follows: LC_ALL, else LC_CTYPE, else
// LANG; "C" when none is set.
std::string SystemLocaleName();

// Whether the system can convert text in codePage at all.
bool SystemHasCodePage(int codePage);

// Decodes bytes in codePage to UTF-32. A byte or sequence that the page leaves
// undefined becomes U+FFFF, one per byte.
std::u32string SystemDecode(int codePage, const std::string& bytes);

// Encodes one character in codePage; empty when the page lacks it. With
// `transliterate`, a character the page lacks may become a look-alike sequence.
std::string SystemEncode(int codePage, char32_t ch, bool transliterate);
