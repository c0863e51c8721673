// Lets a test replace what the queue calls (SpoolQueueActions()) and puts the real
// routines back when the object goes, even when an assertion ended the test early.
#pragma once

#include "spooler/SpoolQueue.h"

class ScopedSpoolActions {
 public:
  ScopedSpoolActions() = default;
  ~ScopedSpoolActions() { SpoolQueueActions() = DefaultSpoolActions(); }
  ScopedSpoolActions(const ScopedSpoolActions&) = delete;
  ScopedSpoolActions& operator=(const ScopedSpoolActions&) = delete;

  // The live set, to change.
  SpoolActions& operator*() const { return SpoolQueueActions(); }
  SpoolActions* operator->() const { return &SpoolQueueActions(); }
};
