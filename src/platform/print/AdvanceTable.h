// Widths of single-byte text in one font, from a table of the 256 byte advances.
//
// Measuring a text whole (shaping it) on every call dominates the time of a text job
// that wraps long lines. In a font whose advances are whole pixels and that neither
// kerns nor joins characters (a fixed-pitch font with full hinting, such as the
// Courier New substitute), the width of a string is the sum of the widths of its
// characters. The font measure says which bytes that holds for (FontMeasure::
// ByteAdvance); a text holding any other byte is measured whole.
//
// The line printer measures many prefixes of the same text while it fits a line, and
// then the piece it chose: the widths of every prefix of the last text measured are
// kept, so that a text sharing a start with it is summed only past that start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FontMeasure;

class AdvanceTable {
 public:
  // Builds the table of the bytes whose advances `font` gives.
  explicit AdvanceTable(FontMeasure& font);

  // The width of text, or nothing when the table cannot tell it exactly. A width
  // beyond the int range is given as INT_MAX.
  std::optional<int> Width(const std::string& ansi) const;

 private:
  // A byte whose texts are measured whole has a negative entry; the advances of the others.
  static constexpr std::int32_t kUnmeasurable = -(1 << 30);
  // Texts longer than this are summed without keeping their prefixes: the widths kept
  // stay a few pages of memory whatever the line.
  static constexpr std::size_t kRememberedLength = 4096;

  static std::optional<int> Clamped(long long width);
  std::optional<int> Sum(const std::string& ansi) const;
  // Makes ansi the remembered text, summing only past what it shares with the last.
  void Remember(const std::string& ansi) const;

  std::array<std::int32_t, 256> advance_{};
  // The remembered text, the sum of the advances of each of its prefixes (prefix_sums_[n]
  // for the first n characters) and the length of its longest prefix without a
  // byte whose texts are measured whole.
  mutable std::string remembered_;
  mutable std::vector<long long> prefix_sums_{0};
  mutable std::size_t measurable_length_ = 0;
};
