#include "platform/FileTime.h"

#include <ctime>
#include <limits>

namespace {

// The local zone's offset from UTC at this moment, in seconds east of UTC.
long CurrentUtcOffset() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace

void GetSystemTimeAsFileTime(FILETIME& now) {
  timespec time{};
  clock_gettime(CLOCK_REALTIME, &time);
  now = FileTimeFromUnix(time.tv_sec, time.tv_nsec);
}

bool FileTimeToLocalFileTime(const FILETIME& system, FILETIME& local) {
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  const std::uint64_t value = FileTimeValue(system);
  const std::int64_t shift = static_cast<std::int64_t>(CurrentUtcOffset()) * kTicksPerSecond;
  std::uint64_t shifted;
  if (shift < 0) {
    const auto back = static_cast<std::uint64_t>(-shift);
    shifted = value < back ? 0 : value - back;
  } else {
    const auto forward = static_cast<std::uint64_t>(shift);
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - value;
    shifted = room < forward ? std::numeric_limits<std::uint64_t>::max() : value + forward;
  }
  local = MakeFileTime(shifted);
  return true;
}
