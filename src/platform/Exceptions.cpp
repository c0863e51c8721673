/*
 * The noinline helper stays a real call, so its return address lies in the caller.
 */
#include "platform/Exceptions.h"

#include <utility>

__attribute__((noinline)) const void* Exception::CallerAddress() {
  return __builtin_return_address(0);
}

Exception::~Exception() = default;
