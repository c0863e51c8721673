#include "platform/qt/QtFontMeasure.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>

#include <algorithm>
#include <climits>

#include "platform/Graphics.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/QtApplication.h"

namespace {

// Qt shapes a whole string at once, taking tens of bytes per character, and sums its
// width in an int that overflows past 2^31 device units. Longer texts are measured in
// pieces of this many characters, summed without overflow: what shaping across a cut
// could change is lost in a width of this size.
constexpr std::size_t kMeasurePiece = std::size_t{1} << 16;

// Characters whose width on their own is their width inside a string: letters, digits,
// punctuation, symbols and the plain blank. Controls, format characters (the soft
// hyphen is invisible inside a word) and combining marks are measured in their text.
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

int QtEmForCell(QFont font, int cell) {
  constexpr int kDesignSize = 1000;
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setPixelSize(kDesignSize);
  const QFontMetricsF design(font);
  const qreal design_cell = design.ascent() + design.descent();
  return design_cell > 0 ? std::max(1, qRound(cell * kDesignSize / design_cell)) : cell;
}

QtFontMeasure::QtFontMeasure(const DeviceFont& font, int dpi) {
  RequireQtApplication();  // the font database
  QFont qfont(QString::fromStdString(font.name));
  qfont.setHintingPreference(QFont::PreferFullHinting);  // whole-pixel advances
  qfont.setBold(font.style & fsBold);
  qfont.setItalic(font.style & fsItalic);
  qfont.setUnderline(font.style & fsUnderline);
  qfont.setStrikeOut(font.style & fsStrikeOut);
  surface_ = QImage(1, 1, QImage::Format_Mono);
  surface_.setDotsPerMeterX(qRound(dpi / 0.0254));
  surface_.setDotsPerMeterY(qRound(dpi / 0.0254));

  qfont.setPixelSize(DeviceFontEmPixels(font, dpi, [&](int cell) { return QtEmForCell(qfont, cell); }));
  font_ = qfont;
  metrics_ = std::make_unique<QFontMetrics>(font_, &surface_);
  glyphs_ = std::make_unique<GlyphMap>(font_, *metrics_);
  face_key_ = glyphs_->Key().toStdString();
}

QtFontMeasure::~QtFontMeasure() = default;

TTextMetric QtFontMeasure::Metrics() {
  TTextMetric result;
  result.tmAscent = metrics_->ascent();
  result.tmDescent = metrics_->descent();
  result.tmHeight = result.tmAscent + result.tmDescent;
  result.tmExternalLeading = std::max(0, metrics_->leading());
  return result;
}

FontLines QtFontMeasure::Lines() {
  return FontLines{metrics_->underlinePos(), metrics_->strikeOutPos(), std::max(1, metrics_->lineWidth())};
}

// A font whose advances are whole pixels and that neither kerns nor joins characters
// (fixed pitch, full hinting) measures a text as the sum of its characters: checked on
// a long probe of every character that stands alone, forwards, backwards and twice.
void QtFontMeasure::MeasureBytes() {
  byte_advances_.emplace();
  if (!QFontInfo(font_).fixedPitch()) return;
  std::array<std::optional<int>, 256> advances;
  std::string probe;
  int sum = 0;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const QString ch = AnsiToQString(byte);
    if (ch.size() != 1 || !StandsAlone(ch[0])) continue;
    const int advance = metrics_->horizontalAdvance(ch[0]);
    if (advance < 0) continue;
    advances[static_cast<std::size_t>(b)] = advance;
    probe += byte;
    sum += advance;
  }
  const std::string reversed(probe.rbegin(), probe.rend());
  if (metrics_->horizontalAdvance(AnsiToQString(probe)) == sum &&
      metrics_->horizontalAdvance(AnsiToQString(reversed)) == sum &&
      metrics_->horizontalAdvance(AnsiToQString(probe + probe)) == 2 * sum)
    byte_advances_ = advances;
}

std::optional<int> QtFontMeasure::ByteAdvance(unsigned char byte) {
  if (!byte_advances_) MeasureBytes();
  return (*byte_advances_)[byte];
}

int QtFontMeasure::ShapedWidth(const std::string& ansi) {
  if (ansi.size() <= kMeasurePiece) return metrics_->horizontalAdvance(AnsiToQString(ansi));
  long long width = 0;
  for (std::size_t at = 0; at < ansi.size(); at += kMeasurePiece)
    width += metrics_->horizontalAdvance(AnsiToQString(ansi.substr(at, kMeasurePiece)));
  return static_cast<int>(std::clamp<long long>(width, INT_MIN, INT_MAX));
}

void QtFontMeasure::Learn(std::string_view) { glyphs_->Learn(); }

std::map<std::string, std::string> QtFontMeasure::FaceTables() { return TrueTypeTablesOf(glyphs_->RawFont()); }
