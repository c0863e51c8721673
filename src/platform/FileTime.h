// File times and their conversions: system file time -> local file time -> DOS date
// and time -> date value, the chain by which the queue orders job files.
#pragma once

#include <cstdint>

// 100-nanosecond intervals since 1 January 1601, split in two 32-bit words.
struct FILETIME {
  std::uint32_t dwLowDateTime = 0;
  std::uint32_t dwHighDateTime = 0;
};

constexpr std::uint64_t kFileTimeTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

std::uint64_t FileTimeValue(const FILETIME& time);
// The current time (UTC) as a file time.
void GetSystemTimeAsFileTime(FILETIME& now);
FILETIME MakeFileTime(std::uint64_t value);
// The file time of a POSIX time (seconds and nanoseconds since 1970, UTC); times before
// 1601 become 0.
FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds);

// Shifts a system (UTC) file time by the local time zone's offset from UTC as it is
// now, the same offset for every time converted, so that the order of file times is
// kept across daylight-saving changes. A result below 0 or beyond the range is clamped.
bool FileTimeToLocalFileTime(const FILETIME& system, FILETIME& local);

// The DOS form of a file time: date word = (year - 1980) << 9 | month << 5 | day,
// time word = hour << 11 | minute << 5 | second / 2 (odd seconds and fractions are
// dropped). False, with both words untouched, for years before 1980 or after 2107.
bool FileTimeToDosDateTime(const FILETIME& time, std::uint16_t& fatDate, std::uint16_t& fatTime);

// A date value: days since 30 December 1899, with the time of day as the fraction.
using TDateValue = double;

// The date value of a DOS date and time. Raises EConvertError when a field is out of
// range (month 0, day 31 in April, hour 24, ...).
TDateValue DosDateTimeToDateTime(std::uint16_t fatDate, std::uint16_t fatTime);
