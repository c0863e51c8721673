// Text conversions of the registry store: names and string data are Unicode in the
// store (UTF-8 names, UTF-16LE string data, as Windows keeps them) and ANSI bytes at
// the "A" calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

// Decodes strict UTF-8 (no overlongs, no surrogates, at most U+10FFFF); nullopt when
// the bytes are not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

// UTF-16LE bytes of a code point sequence.
Bytes EncodeUtf16le(std::u32string_view text);
// UTF-8 text of UTF-16LE bytes; nullopt for an odd length or an unpaired surrogate.
std::optional<std::string> Utf16leToUtf8(const unsigned char* data, std::size_t size);

// The process's ANSI code page (platform/CodePages.h): every byte has a code point (an
// undefined byte keeps its own number), so bytes survive a trip through Unicode
// unchanged. Code points the page lacks become their closest look-alike, else '?'.
char32_t AnsiToCodePoint(unsigned char byte);
unsigned char CodePointToAnsi(char32_t code_point);
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);  // expects valid UTF-8

// ANSI bytes of string data held as UTF-16LE, and the other way round. An odd
// trailing byte is dropped; an unpaired surrogate becomes '?'.
Bytes Utf16leToAnsi(const unsigned char* data, std::size_t size);
Bytes AnsiToUtf16le(const unsigned char* data, std::size_t size);

// A name folded for comparison without regard to letter case (valid UTF-8 in, UTF-8
// out): letters of the Latin, Greek and Cyrillic alphabets compare equal to their
// capitals.
std::string FoldName(std::string_view utf8);
