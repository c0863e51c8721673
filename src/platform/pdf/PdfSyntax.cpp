/*
 * Spells numbers, hexadecimal code units, literal-string bytes and UTF-16 text strings as PDF
 * content text. Each Append function adds to the caller's string, and Number and TextString return
 * a new one.
 */
#include "platform/pdf/PdfSyntax.h"

#include <charconv>
#include <cmath>
#include <cstring>

void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) value = 0;
  char text[48];
  const double rounded = std::round(value);
  std::to_chars_result end{};
  // A value within 5e-5 of a whole number is written as that integer: 3.00002 gives "3", and
  // -0.00001 rounds to -0, which gives "0".
  if (std::fabs(value - rounded) < 5e-5 && std::fabs(rounded) < 1e15) {
    end = std::to_chars(text, text + sizeof text, static_cast<long long>(rounded));
  } else {
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    while (end.ptr[-1] == '0') --end.ptr;
    if (end.ptr[-1] == '.') --end.ptr;
  }
  out.append(text, end.ptr);
}

std::string Number(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

void AppendHex16(std::string& out, unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  // The shifts 12, 8, 4 and 0 take the low sixteen bits, top nibble first.
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[value >> shift & 0xF];
}

void AppendStringBytes(std::string& out, std::string_view bytes) {
  // Text seldom holds a byte to escape: such runs go out in one piece.
  const auto holds = [bytes](char byte) { return std::memchr(bytes.data(), byte, bytes.size()) != nullptr; };
  if (!holds('(') && !holds(')') && !holds('\\') && !holds('\r')) {
    out.append(bytes);
    return;
  }
  for (const char byte : bytes) {
    if (byte == '(' || byte == ')' || byte == '\\') {
      out += '\\';
    } else if (byte == '\r') {
      out += "\\r";
      continue;
    }
    out += byte;
  }
}

std::string TextString(const std::u16string& text) {
  std::string out = "<FEFF";
  for (const char16_t unit : text) AppendHex16(out, unit);
  return out + ">";
}
