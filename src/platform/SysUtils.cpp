#include "platform/SysUtils.h"

#include <cctype>
#include <charconv>

#include "platform/Exceptions.h"

namespace {

ClockFunction g_clock = nullptr;

}  // namespace

// Defined by the operating system part: the local time of the system clock, and dt in
// the user's short date format and long time format.
TDateTime SystemNow();
std::string SystemShortDate(const TDateTime& dt);
std::string SystemLongTime(const TDateTime& dt);

TDateTime Now() { return g_clock ? g_clock() : SystemNow(); }

void SetClock(ClockFunction clock) { g_clock = clock; }

std::string FormatDateTime(const std::string& format, const TDateTime& dt) {
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    if (format.compare(i, 5, "ddddd") == 0) {
      out += SystemShortDate(dt);
      i += 5;
    } else if (format.compare(i, 2, "tt") == 0) {
      out += SystemLongTime(dt);
      i += 2;
    } else {
      out += format[i++];
    }
  }
  return out;
}

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Copies the digits starting at pos into out; returns how many there were.
std::size_t TakeDigits(const std::string& text, std::size_t& pos, std::string& out) {
  const std::size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) out += text[pos++];
  return pos - start;
}

// Rewrites a number in the user's notation into the C notation that from_chars reads;
// false when text is not a number.
bool ToCNotation(const std::string& text, char separator, std::string& out) {
  std::size_t pos = 0;
  const std::size_t end = text.find_last_not_of(' ') + 1;
  while (pos < end && text[pos] == ' ') ++pos;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
    if (text[pos] == '-') out += '-';
    ++pos;
  }
  std::size_t digits = TakeDigits(text, pos, out);
  if (pos < end && text[pos] == separator) {
    out += '.';
    ++pos;
    digits += TakeDigits(text, pos, out);
  }
  if (digits == 0) return false;
  if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
    out += 'e';
    ++pos;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) out += text[pos++];
    if (TakeDigits(text, pos, out) == 0) return false;
  }
  return pos == end;
}

}  // namespace

double StrToFloat(const std::string& text) {
  std::string c_text;
  double value = 0;
  if (text.find_first_not_of(' ') != std::string::npos && ToCNotation(text, DecimalSeparator(), c_text)) {
    const auto [ptr, ec] = std::from_chars(c_text.data(), c_text.data() + c_text.size(), value);
    if (ec == std::errc() && ptr == c_text.data() + c_text.size()) return value;
  }
  throw EConvertError("'" + text + "' is not a valid floating point value");
}
