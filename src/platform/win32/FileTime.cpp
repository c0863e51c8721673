// File time conversions by the system itself.
#include "platform/FileTime.h"

#include "platform/win32/SystemCalls.h"

// The conversion goes through the 64-bit value; on failure `local` is left untouched and false is
// returned.
bool FileTimeToLocalFileTime(const FILETIME& system, FILETIME& local) {
  std::uint64_t value = 0;
  if (!win32::FileTimeToLocal(FileTimeValue(system), value)) return false;
  local = MakeFileTime(value);
  return true;
}

bool FileTimeToDosDateTime(const FILETIME& time, std::uint16_t& fatDate, std::uint16_t& fatTime) {
  return win32::FileTimeToDos(FileTimeValue(time), fatDate, fatTime);
}

// The current time is stored into `now` unconditionally.
void GetSystemTimeAsFileTime(FILETIME& now) { now = MakeFileTime(win32::SystemTimeNow()); }
