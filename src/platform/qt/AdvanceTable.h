// Widths of single-byte text in one font, from a table of the 256 byte advances.
//
// Measuring through Qt shapes the whole string on every call, which dominates the
// time of a text job that wraps long lines. In a font whose advances are whole pixels
// and that neither kerns nor joins characters (a fixed-pitch font with full hinting,
// such as the Courier New substitute), the width of a string is the sum of the widths
// of its characters. The table is built once per font and checked against Qt's own
// measurement of a long probe string; a font that fails the check, and text holding
// characters whose width depends on their neighbours (controls, the soft hyphen,
// combining marks), are measured by Qt as before.
#pragma once

#include <QFont>
#include <QFontMetrics>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class AdvanceTable {
 public:
  // Builds the table for font, measured by metrics. Fonts that are not fixed-pitch, or
  // whose strings do not measure as the sum of their characters, leave it unusable.
  AdvanceTable(const QFont& font, const QFontMetrics& metrics);

  // The width of text, or nothing when the table cannot tell it exactly. A width
  // beyond the int range is given as INT_MAX.
  std::optional<int> Width(const std::string& ansi) const;

 private:
  // A character Qt must measure has a negative entry; the advances of the others.
  static constexpr std::int32_t kUnmeasurable = -(1 << 30);

  bool usable_ = false;
  std::array<std::int32_t, 256> advance_{};
};
