/*
 * Converts between millimetres and inches through 25.4, computing in long double.
 */
#include "lineprint/Units.h"

namespace {

constexpr long double kMillimetresPerInch = 25.4L;

}  // namespace

float MmToInches(float value) { return static_cast<float>(value / kMillimetresPerInch); }

float InchesToMm(float value) { return static_cast<float>(value * kMillimetresPerInch); }
