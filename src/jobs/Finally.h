// A clean-up step that runs on every path out of a block.
#pragma once

#include <utility>

// Runs body, then cleanup, also when body raises. When both raise, body's exception
// goes on and cleanup's is dropped: the first failure is the one that explains what
// went wrong, a document that cannot be ended after it is only its consequence.
template <class Body, class Cleanup>
void RunWithFinally(Body&& body, Cleanup&& cleanup) {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    try {
      cleanup();
    } catch (...) {
    }
    throw;
  }
  cleanup();
}
