// The language that fontconfig prefers when it matches fonts.
#pragma once

// Fontconfig takes its default language from FC_LANG, else from LC_ALL, LC_CTYPE or
// LANG, and prints a warning on stderr for a name it cannot read as a language tag
// (LANG=x, LANG=.UTF-8). The program prints nothing, ever: when FC_LANG is unset and
// the locale name fontconfig would read is not a plain "ll[_TT][.codeset][@modifier]"
// (or C, POSIX), FC_LANG is set to "en", the language fontconfig falls back to.
// Call before the first font is used.
void ChooseFontLanguage();
