#include "platform/qt/AdvanceTable.h"

#include <QFontInfo>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/qt/AnsiText.h"

namespace {

// Characters whose width on their own is their width inside a string: letters, digits,
// punctuation, symbols and the plain blank. Controls, format characters (the soft
// hyphen is invisible inside a word) and combining marks are measured by Qt.
bool StandsAlone(QChar ch) {
  switch (ch.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return false;
    default:
      return true;
  }
}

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

AdvanceTable::AdvanceTable(const QFont& font, const QFontMetrics& metrics) {
  advance_.fill(kUnmeasurable);
  if (!QFontInfo(font).fixedPitch()) return;
  std::string probe;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const QString ch = AnsiToQString(byte);
    if (ch.size() != 1 || !StandsAlone(ch[0])) continue;
    const int advance = metrics.horizontalAdvance(ch[0]);
    if (advance < 0) continue;
    advance_[static_cast<std::size_t>(b)] = advance;
    probe += byte;
  }
  // The measurable characters in a row, forwards, backwards and twice, must measure as
  // the sum of their widths.
  int sum = 0;
  for (char c : probe) sum += advance_[static_cast<unsigned char>(c)];
  const std::string reversed(probe.rbegin(), probe.rend());
  usable_ = metrics.horizontalAdvance(AnsiToQString(probe)) == sum &&
            metrics.horizontalAdvance(AnsiToQString(reversed)) == sum &&
            metrics.horizontalAdvance(AnsiToQString(probe + probe)) == 2 * sum;
}

std::optional<int> AdvanceTable::Width(const std::string& ansi) const {
  if (!usable_) return std::nullopt;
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
  // The sums in one pass without a branch per character; where a character Qt must
  // measure shows in the entries OR-ed together, a second pass finds the first.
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
