#include "platform/qt/AdvanceTable.h"

#include <QFontInfo>

#include <algorithm>
#include <climits>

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

}  // namespace

AdvanceTable::AdvanceTable(const QFont& font, const QFontMetrics& metrics) {
  if (!QFontInfo(font).fixedPitch()) return;
  std::string probe;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const QString ch = AnsiToQString(byte);
    if (ch.size() != 1 || !StandsAlone(ch[0])) continue;
    advance_[static_cast<std::size_t>(b)] = metrics.horizontalAdvance(ch[0]);
    measurable_[static_cast<std::size_t>(b)] = true;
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
  long long width = 0;
  for (char c : ansi) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (!measurable_[byte]) return std::nullopt;
    width += advance_[byte];
  }
  // Wider than any page by far: the largest width says so, and a longer text never
  // measures narrower than its prefix.
  return static_cast<int>(std::min<long long>(width, INT_MAX));
}
