// How values are spelled in a PDF file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A number: whole numbers plain, others with at most four decimals; not a number and
// the infinities as 0, which PDF cannot spell.
void AppendNumber(std::string& out, double value);
std::string Number(double value);

// Four hexadecimal digits, capitals.
void AppendHex16(std::string& out, unsigned value);

// Bytes inside a literal string "(...)": the parentheses and the backslash are
// escaped, a carriage return written as \r (a bare one would be read as a line end).
void AppendStringBytes(std::string& out, std::string_view bytes);

// A text string (UTF-16 big-endian with its byte order mark, in hex).
std::string TextString(const std::u16string& text);
