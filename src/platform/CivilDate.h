// Proleptic Gregorian dates counted in days since 1 January 1970, both ways.
#pragma once

#include <cstdint>

// Counts years from March, so February and its leap day end the year, and January and February
// count with the year before. Traced for 1 January 1970: year becomes 1969, era 4, yearOfEra 369,
// dayOfYear 306, dayOfEra 135080, and 4 × 146097 + 135080 − 719468 gives 0.
constexpr std::int64_t kSecondsPerDay = 86'400;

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
  // Rounds toward minus infinity for days before the first era, so dayOfEra stays in 0..146096.
  // 146097 is 400 × 365 plus 97 leap days. Traced for 0: days 719468, era 4, dayOfEra 135080,
  // yearOfEra 369, monthIndex 10, giving 1970-01-01.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}
