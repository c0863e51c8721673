#include "platform/FileTime.h"

#include "platform/Exceptions.h"

namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Seconds from 1 January 1601 to 1 January 1970.
constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;

// Days since 1 January 1970 of a proleptic Gregorian date, and back.
constexpr std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month, day;
};

constexpr CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

constexpr std::int64_t kDateValueEpochDays = DaysFromCivil(1899, 12, 30);

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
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
  if (seconds < -kUnixEpochSeconds) return MakeFileTime(0);
  const auto sinceFileEpoch = static_cast<std::uint64_t>(seconds + kUnixEpochSeconds);
  return MakeFileTime(sinceFileEpoch * kTicksPerSecond + static_cast<std::uint64_t>(nanoseconds) / 100);
}

bool FileTimeToDosDateTime(const FILETIME& time, std::uint16_t& fatDate, std::uint16_t& fatTime) {
  const std::uint64_t seconds = FileTimeValue(time) / kTicksPerSecond;
  const auto days = static_cast<std::int64_t>(seconds / kSecondsPerDay) - kUnixEpochSeconds / kSecondsPerDay;
  const auto secondOfDay = static_cast<unsigned>(seconds % kSecondsPerDay);
  const CivilDate date = CivilFromDays(days);
  if (date.year < 1980 || date.year > 2107) return false;
  fatDate = static_cast<std::uint16_t>((date.year - 1980) << 9 | date.month << 5 | date.day);
  fatTime = static_cast<std::uint16_t>((secondOfDay / 3600) << 11 | (secondOfDay / 60 % 60) << 5 |
                                       (secondOfDay % 60) / 2);
  return true;
}

TDateValue DosDateTimeToDateTime(std::uint16_t fatDate, std::uint16_t fatTime) {
  const unsigned year = 1980 + (fatDate >> 9);
  const unsigned month = fatDate >> 5 & 0xF;
  const unsigned day = fatDate & 0x1F;
  const unsigned hour = fatTime >> 11;
  const unsigned minute = fatTime >> 5 & 0x3F;
  const unsigned second = (fatTime & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    throw EConvertError("Invalid argument to date encode");
  }
  const std::int64_t days = DaysFromCivil(year, month, day) - kDateValueEpochDays;
  return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
}
