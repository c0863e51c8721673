// The units of the line printer's lengths: the measure unit that lengths the user sets
// are in, the conversions between inches and millimetres, and sums of device units
// (printer pixels) that saturate instead of overflowing.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

enum TMeasureUnit : unsigned char { muInches, muMillimeters };

// Value / 25.4 and Value * 25.4, formed in long double and rounded to float.
float MmToInches(float value);
float InchesToMm(float value);

// A device-unit result worked out in 64 bits, saturated to the int range.
inline int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}
