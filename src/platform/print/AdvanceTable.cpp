#include "platform/print/AdvanceTable.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/pdf/FontMeasure.h"

namespace {

// How many characters a and b share from their start, compared eight at a time.
static_assert(std::endian::native == std::endian::little, "the first differing byte is the lowest");
std::size_t SharedLength(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;  // little-endian
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

AdvanceTable::AdvanceTable(FontMeasure& font) {
  for (int b = 0; b < 256; ++b) {
    const std::optional<int> advance = font.ByteAdvance(static_cast<unsigned char>(b));
    advance_[static_cast<std::size_t>(b)] = advance && *advance >= 0 ? *advance : kUnmeasurable;
  }
}

std::optional<int> AdvanceTable::Width(const std::string& ansi) const {
  if (ansi.size() > kRememberedLength) return Sum(ansi);
  Remember(ansi);
  if (ansi.size() > measurable_length_) return std::nullopt;
  return Clamped(prefix_sums_[ansi.size()]);
}

// Wider than any page by far: the largest width says so, and a longer text never
// measures narrower than its prefix.
std::optional<int> AdvanceTable::Clamped(long long width) { return static_cast<int>(std::min<long long>(width, INT_MAX)); }

std::optional<int> AdvanceTable::Sum(const std::string& ansi) const {
  // No branch per character: an unmeasurable one shows in the entries OR-ed together.
  long long width = 0;
  std::int32_t any_unmeasurable = 0;
  for (const char c : ansi) {
    const std::int32_t advance = advance_[static_cast<unsigned char>(c)];
    width += advance;
    any_unmeasurable |= advance;
  }
  if (any_unmeasurable < 0) return std::nullopt;
  return Clamped(width);
}

void AdvanceTable::Remember(const std::string& ansi) const {
  // Mostly a prefix of the remembered text: one comparison of the whole says so.
  if (ansi.size() <= remembered_.size() && std::memcmp(ansi.data(), remembered_.data(), ansi.size()) == 0) return;
  const std::size_t shared = SharedLength(ansi, remembered_);
  remembered_.resize(shared);
  remembered_.append(ansi, shared);
  prefix_sums_.resize(ansi.size() + 1);
  // The sums in one pass without a branch per character; where a byte measured whole
  // shows in the entries OR-ed together, a second pass finds the first.
  long long* sums = prefix_sums_.data();
  long long sum = sums[shared];
  std::int32_t any_unmeasurable = 0;
  for (std::size_t i = shared; i < ansi.size(); ++i) {
    const std::int32_t advance = advance_[static_cast<unsigned char>(ansi[i])];
    sum += advance;
    sums[i + 1] = sum;
    any_unmeasurable |= advance;
  }
  if (measurable_length_ < shared) return;  // the text is unmeasurable from there on
  measurable_length_ = ansi.size();
  if (any_unmeasurable >= 0) return;
  for (std::size_t i = shared; i < ansi.size(); ++i) {
    if (advance_[static_cast<unsigned char>(ansi[i])] < 0) {
      measurable_length_ = i;
      return;
    }
  }
}
