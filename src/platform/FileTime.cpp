/*
 * Converts between the FILETIME word pair and a 64-bit tick count, from POSIX time to file time,
 * and from DOS date and time words to date values. The DOS conversion unpacks the bit fields,
 * checks each against its range and the month's length, then counts days from the date-value epoch
 * with DaysFromCivil and adds the time of day as a fraction.
 */
#include "platform/FileTime.h"

#include "platform/CivilDate.h"
#include "platform/Exceptions.h"

namespace {

// Day 0 of a date value; subtracted from every civil day count below.
constexpr std::int64_t kDateValueEpochDays = DaysFromCivil(1899, 12, 30);

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes kDays by month - 1, so month must already lie in 1..12.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::uint64_t FileTimeValue(const FILETIME& time) {
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

FILETIME MakeFileTime(std::uint64_t value) {
  return {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
}

FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds) {
  // Clamping here keeps the sum below from going negative before its unsigned cast.
  if (seconds < -kSecondsFrom1601To1970) return MakeFileTime(0);
  const auto sinceFileEpoch = static_cast<std::uint64_t>(seconds + kSecondsFrom1601To1970);
  // Example: seconds 0, nanoseconds 500 gives 11'644'473'600 * 10'000'000 + 5 ticks; remainders
  // under 100 ns are dropped.
  return MakeFileTime(sinceFileEpoch * kFileTimeTicksPerSecond + static_cast<std::uint64_t>(nanoseconds) / 100);
}

TDateValue DosDateTimeToDateTime(std::uint16_t fatDate, std::uint16_t fatTime) {
  // The year field has 7 bits, so years run 1980..2107.
  const unsigned year = 1980 + (fatDate >> 9);
  const unsigned month = fatDate >> 5 & 0xF;
  const unsigned day = fatDate & 0x1F;
  const unsigned hour = fatTime >> 11;
  const unsigned minute = fatTime >> 5 & 0x3F;
  const unsigned second = (fatTime & 0x1F) * 2;
  // Short-circuit order matters: month is checked before DaysInMonth indexes its table with it.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    throw EConvertError("Invalid argument to date encode");
  }
  const std::int64_t days = DaysFromCivil(year, month, day) - kDateValueEpochDays;
  return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
}
