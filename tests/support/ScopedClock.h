// Replaces the clock that Now() reads for as long as the object lives; the system clock
// is back when it goes, even when an assertion ended the test early.
#pragma once

#include "platform/SysUtils.h"

class ScopedClock {
 public:
  explicit ScopedClock(ClockFunction clock) { SetClock(clock); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};
