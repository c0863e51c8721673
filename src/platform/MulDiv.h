// MulDiv as Win32 defines it: a * b / c with a 64-bit intermediate product, rounded
// to the nearest integer with halves away from zero; -1 when c is 0 or the result
// does not fit in 32 bits.
#pragma once

#include <cstdint>

inline int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const bool negative = (product < 0) != (c < 0);
  const std::uint64_t magnitude = static_cast<std::uint64_t>(product < 0 ? -product : product);
  const std::uint64_t divisor = static_cast<std::uint64_t>(c < 0 ? -static_cast<std::int64_t>(c) : c);
  const std::uint64_t rounded = (magnitude + divisor / 2) / divisor;
  if (rounded > 0x7FFFFFFFu) return -1;
  return negative ? -static_cast<int>(rounded) : static_cast<int>(rounded);
}
