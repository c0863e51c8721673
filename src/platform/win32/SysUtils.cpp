// The locale-dependent parts of the run time's formatting, from the user's regional
// settings.
#include "platform/SysUtils.h"

#include <windows.h>

namespace {

// Only the date and clock fields are carried; milliseconds stay zero, and values outside a WORD
// wrap in the cast.
SYSTEMTIME ToSystemTime(const TDateTime& dt) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(dt.Year);
  time.wMonth = static_cast<WORD>(dt.Month);
  time.wDay = static_cast<WORD>(dt.Day);
  time.wHour = static_cast<WORD>(dt.Hour);
  time.wMinute = static_cast<WORD>(dt.Minute);
  time.wSecond = static_cast<WORD>(dt.Second);
  return time;
}

}  // namespace

// The milliseconds of the local time are dropped.
TDateTime SystemNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return TDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::string SystemShortDate(const TDateTime& dt) {
  const SYSTEMTIME time = ToSystemTime(dt);
  char buffer[256];
  const int length = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, buffer, sizeof buffer);
  // The returned length counts the terminating null, hence length - 1; a result of 0, as when the
  // buffer is too small, gives an empty string.
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length - 1)) : std::string();
}

std::string SystemLongTime(const TDateTime& dt) {
  const SYSTEMTIME time = ToSystemTime(dt);
  char buffer[256];
  const int length = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length - 1)) : std::string();
}

char DecimalSeparator() {
  char buffer[8];
  const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer);
  // LOCALE_SDECIMAL returns the separator plus its null, so 2 means a single character; a longer
  // separator or a failure falls back to '.'.
  return length == 2 ? buffer[0] : '.';
}

void Sleep(unsigned milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }
