// How values are spelled in a PDF file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A number: whole numbers plain, others with at most four decimals; not a number and
// the infinities as 0, which PDF cannot spell.
void AppendNumber(std::string& out, double value);
std::string Number(double value);

// Four hexadecimal digits, capitals.
void AppendHex16(std::string& out, unsigned value);

// One byte inside a literal string "(...)", written at out: the parentheses and the
// backslash are escaped, a carriage return written as \r (a bare one would be read as
// a line end). Writes at most kMaxStringByte characters; returns the end.
constexpr std::size_t kMaxStringByte = 2;
inline char* PutStringByte(char* out, std::uint8_t byte) {
  if (byte == '(' || byte == ')' || byte == '\\') {
    *out++ = '\\';
  } else if (byte == '\r') {
    *out++ = '\\';
    byte = 'r';
  }
  *out++ = static_cast<char>(byte);
  return out;
}

// A text string (UTF-16 big-endian with its byte order mark, in hex).
std::string TextString(const std::u16string& text);
