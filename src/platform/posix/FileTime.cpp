/*
 * Conversions between the current clock, FILETIME values, local time and DOS date and time fields,
 * all working on the 64-bit FILETIME tick count.
 */
#include "platform/FileTime.h"

#include <ctime>
#include <limits>

#include "platform/CivilDate.h"

namespace {

// The local zone's offset from UTC at this moment, in seconds east of UTC.
long CurrentUtcOffset() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
  // The offset is the current moment's, including daylight saving in force now, so every time is
  // shifted by today's offset rather than the one at that time.
  return local.tm_gmtoff;
}

}  // namespace

void GetSystemTimeAsFileTime(FILETIME& now) {
  timespec time{};
  clock_gettime(CLOCK_REALTIME, &time);
  now = FileTimeFromUnix(time.tv_sec, time.tv_nsec);
}

bool FileTimeToLocalFileTime(const FILETIME& system, FILETIME& local) {
  const std::uint64_t value = FileTimeValue(system);
  // For example, UTC+2 gives 7200 seconds times the ticks per second; a zone west of UTC gives a
  // negative shift.
  const std::int64_t shift = static_cast<std::int64_t>(CurrentUtcOffset()) * kFileTimeTicksPerSecond;
  std::uint64_t shifted;
  if (shift < 0) {
    const auto back = static_cast<std::uint64_t>(-shift);
    // The shift clamps at zero and at the largest value instead of wrapping around.
    shifted = value < back ? 0 : value - back;
  } else {
    const auto forward = static_cast<std::uint64_t>(shift);
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - value;
    shifted = room < forward ? std::numeric_limits<std::uint64_t>::max() : value + forward;
  }
  local = MakeFileTime(shifted);
  return true;
}

bool FileTimeToDosDateTime(const FILETIME& time, std::uint16_t& fatDate, std::uint16_t& fatTime) {
  const std::uint64_t seconds = FileTimeValue(time) / kFileTimeTicksPerSecond;
  const auto days = static_cast<std::int64_t>(seconds / kSecondsPerDay) - kSecondsFrom1601To1970 / kSecondsPerDay;
  const auto secondOfDay = static_cast<unsigned>(seconds % kSecondsPerDay);
  const CivilDate date = CivilFromDays(days);
  // The DOS year field is seven bits counted from 1980, so only 1980 to 2107 fit.
  if (date.year < 1980 || date.year > 2107) return false;
  fatDate = static_cast<std::uint16_t>((date.year - 1980) << 9 | date.month << 5 | date.day);
  // Hours take bits 11 to 15, minutes bits 5 to 10, and halved seconds bits 0 to 4; for example,
  // 14:30:45 packs as 14<<11 | 30<<5 | 22.
  fatTime = static_cast<std::uint16_t>((secondOfDay / 3600) << 11 | (secondOfDay / 60 % 60) << 5 |
                                       (secondOfDay % 60) / 2);
  return true;
}
