// The OEM and ANSI code pages of the system and conversions between them.
//
// Text in this program is bytes in the ANSI code page. The system has no code pages of
// its own; they are chosen from the locale (LC_ALL, else LC_CTYPE, else LANG) as the
// system locale chooses them elsewhere: C, POSIX and en_US give OEM 437 and ANSI 1252,
// for instance de_DE and en_GB 850 and 1252, ru_RU 866 and 1251, pl_PL and cs_CZ 852
// and 1250. The choice is made once, on first use.
#pragma once

#include <cstddef>
#include <string>

struct CodePagePair {
  int oem = 437;
  int ansi = 1252;
  bool operator==(const CodePagePair&) const = default;
};

// The pages that a locale name such as "de_DE.UTF-8@euro" selects. Unknown languages
// get 437 and 1252 (850 and 1252 in Western Europe outside the US).
CodePagePair CodePagesForLocale(const std::string& locale);

// The pages of this process (GetOEMCP, GetACP).
int OemCodePage();
int AnsiCodePage();

// Makes the process use the given pages from now on, in place of the locale's. Tests
// replace the pages with this.
void SetCodePages(CodePagePair pages);

// OEM to ANSI byte for byte (OemToCharBuffA): the length stays, control characters
// (below 0x20, and 0x7F) stay, and a character that the ANSI page lacks becomes the
// closest one a reader would expect (box-drawing lines '-', '|' and '+', shades and
// blocks '#', Greek letters their Latin look-alikes), '?' when there is none.
void OemToAnsiBuff(char* text, std::size_t length);
std::string OemToAnsi(const std::string& text);

// ANSI bytes as Unicode text, for drawing and measuring (MultiByteToWideChar with the
// ANSI page). A byte that the page leaves undefined stands for the code point of the
// same number.
std::u16string AnsiToUnicode(const std::string& text);
std::string AnsiToUtf8(const std::string& text);

// Unicode text as ANSI bytes; a character that the page lacks becomes the closest one
// (as above) or '?'.
std::string UnicodeToAnsi(const std::u16string& text);
std::string Utf8ToAnsi(const std::string& text);
