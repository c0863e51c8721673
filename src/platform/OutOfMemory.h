// Places that tolerate failures (a measurement taken as 0, a drawing step skipped, a
// fallback value) must never tolerate running out of memory: output that goes on after
// an allocation failed is a shorter or wrong document reported as a success.
#pragma once

#include <new>

// Call first thing inside a catch (...) block that goes on after a failure: rethrows
// the exception being handled when it is std::bad_alloc, and returns otherwise.
inline void RethrowOutOfMemory() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}
