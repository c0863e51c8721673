/*
 * Turns the printer's device capabilities into lengths in the chosen measure unit, clamped margins
 * and the printable area in device pixels. Each Reading asks GetDeviceCaps once and remembers the
 * answer, including a failure. Each Length caches its converted value, so the margin and offset
 * methods, which call one another repeatedly, cost one device query per capability. Margins are
 * clamped against the unprintable strips first. The offsets are then measured from the printable
 * area's edges and subtracted from the page size.
 */
#include "lineprint/PageGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/OutOfMemory.h"
#include "platform/Printers.h"

namespace {

// Stands in for the printer's resolution when the printer cannot be asked.
constexpr int kFallbackPixelsPerInch = 300;

// Nearest integer, ties to even (the default rounding mode); saturates beyond the int
// range, NaN gives 0.
int RoundToInt(long double value) {
  // NaN and out-of-range values are handled before rintl, because converting them to int would be
  // undefined.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(std::rintl(value));
}

// a - (b + c), formed in long double from the single values.
float Remainder(float a, float b, float c) { return static_cast<float>(a - (static_cast<long double>(b) + c)); }

// min(max(stored, low), high), the bound and the minimum in long double.
float Clamp(float stored, float low, float far, float strip) {
  // The max is applied before the min, so when low exceeds far - strip, the upper bound wins.
  const long double high = static_cast<long double>(far) - strip;
  return static_cast<float>(std::min(static_cast<long double>(std::max(stored, low)), high));
}

float Difference(float a, float b) { return static_cast<float>(static_cast<long double>(a) - b); }

}  // namespace

bool PageGeometry::Reading::Get(int& value) const {
  if (!asked_) {
    asked_ = true;
    try {
      value_ = GetDeviceCaps(Printer().Handle(), index_);
      ok_ = true;
    } catch (...) {
      // Anything RethrowOutOfMemory lets through is recorded as a failure. The failure is cached
      // too, so the printer is not asked again.
      RethrowOutOfMemory();
      ok_ = false;
    }
  }
  value = value_;
  return ok_;
}

int PageGeometry::ToDevice(float value, const Reading& resolution) const {
  if (unit_ == muMillimeters) value = MmToInches(value);
  int dpi;
  if (!resolution.Get(dpi)) dpi = kFallbackPixelsPerInch;
  // At 300 dpi, 8.0 inches becomes 2400 pixels; millimetres are converted to inches first.
  return RoundToInt(static_cast<long double>(dpi) * value);
}

float PageGeometry::FromDevice(int value, const Reading& resolution) const {
  int dpi;
  // A zero resolution takes the fallback here, because it is a divisor.
  if (!resolution.Get(dpi) || dpi == 0) dpi = kFallbackPixelsPerInch;
  const float inches = static_cast<float>(static_cast<long double>(value) / dpi);
  return unit_ == muMillimeters ? InchesToMm(inches) : inches;
}

float PageGeometry::Quantity(Length& length, const Reading& device_value, const Reading& resolution, float inches,
                             float millimetres) const {
  if (!length.known) {
    int value;
    // A failed device query gives the fixed fallback in the current unit, not a converted value.
    length.value = device_value.Get(value) ? FromDevice(value, resolution) : unit_ == muInches ? inches : millimetres;
    length.known = true;
  }
  return length.value;
}

float PageGeometry::PageWidthUnits() const {
  return Quantity(page_width_units_, page_width_, resolution_x_, 8.0f, 198.0f);
}
float PageGeometry::PageHeightUnits() const {
  return Quantity(page_height_units_, page_height_, resolution_y_, 10.5f, 284.0f);
}
float PageGeometry::PhysicalWidthUnits() const {
  return Quantity(physical_width_units_, physical_width_, resolution_x_, 8.5f, 210.0f);
}
float PageGeometry::PhysicalHeightUnits() const {
  return Quantity(physical_height_units_, physical_height_, resolution_y_, 11.0f, 297.0f);
}
float PageGeometry::PhysicalOffsetX() const { return Quantity(offset_x_units_, offset_x_, resolution_x_, 0.25f, 6.0f); }
float PageGeometry::PhysicalOffsetY() const { return Quantity(offset_y_units_, offset_y_, resolution_y_, 0.25f, 6.0f); }

float PageGeometry::UnprintableRight() const {
  // With the fallbacks in inches: 8.5 - (0.25 + 8.0) = 0.25 inch unprintable on the right.
  return Remainder(PhysicalWidthUnits(), PhysicalOffsetX(), PageWidthUnits());
}

float PageGeometry::UnprintableBottom() const {
  return Remainder(PhysicalHeightUnits(), PhysicalOffsetY(), PageHeightUnits());
}

float PageGeometry::MarginLeft(float stored) const {
  // With the fallbacks, a stored left margin of 0 becomes 0.25 (the offset), and one of 10 becomes
  // 8.5 - 0.25 = 8.25.
  return Clamp(stored, PhysicalOffsetX(), PhysicalWidthUnits(), UnprintableRight());
}

float PageGeometry::MarginTop(float stored) const {
  return Clamp(stored, PhysicalOffsetY(), PhysicalHeightUnits(), UnprintableBottom());
}

float PageGeometry::MarginRight(float stored) const {
  return Clamp(stored, UnprintableRight(), PhysicalWidthUnits(), PhysicalOffsetX());
}

float PageGeometry::MarginBottom(float stored) const {
  return Clamp(stored, UnprintableBottom(), PhysicalHeightUnits(), PhysicalOffsetY());
}

// Offsets are measured from the printable area's own edge, which is why the strip is subtracted.
int PageGeometry::LeftOffset(float stored) const { return HorzToDevice(Difference(MarginLeft(stored), PhysicalOffsetX())); }
int PageGeometry::TopOffset(float stored) const { return VertToDevice(Difference(MarginTop(stored), PhysicalOffsetY())); }

int PageGeometry::RightOffset(float stored) const {
  return HorzToDevice(Difference(MarginRight(stored), UnprintableRight()));
}

int PageGeometry::BottomOffset(float stored) const {
  return VertToDevice(Difference(MarginBottom(stored), UnprintableBottom()));
}

int PageGeometry::PrintableWidth(float stored_left, float stored_right) const {
  // Worked in 64 bits and floored at 0. At 300 dpi, with 1-inch margins and 0.25-inch strips: 2400
  // - 225 - 225 = 1950.
  const std::int64_t width =
      std::int64_t{HorzToDevice(PageWidthUnits())} - LeftOffset(stored_left) - RightOffset(stored_right);
  return ClampToInt(std::max<std::int64_t>(0, width));
}

int PageGeometry::PrintableHeight(float stored_top, float stored_bottom) const {
  const std::int64_t height =
      std::int64_t{VertToDevice(PageHeightUnits())} - TopOffset(stored_top) - BottomOffset(stored_bottom);
  return ClampToInt(std::max<std::int64_t>(0, height));
}
