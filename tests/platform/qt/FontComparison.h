// The Qt-free font engine held to Qt: the font as the printing device makes it through
// Qt, and comparisons of everything the engine says of a face and of a size with what
// Qt says. Shared by the tests that run Qt under different font configurations.
#pragma once

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/fonts/FreeTypeFont.h"
#include "platform/fonts/MeasuredCharacters.h"
#include "platform/qt/QtFontMeasure.h"

namespace font_test {

inline constexpr int kResolution = 600;

struct Style {
  bool bold, italic;
};
inline constexpr Style kStyles[] = {{false, false}, {true, false}, {false, true}, {true, true}};

inline std::string Describe(const char* family, Style style, int pixels = 0) {
  return std::string(family) + (style.bold ? " bold" : "") + (style.italic ? " italic" : "") +
         (pixels ? " at " + std::to_string(pixels) + " px" : "");
}

// The font as the printing device makes it.
inline QFont DeviceFont(const char* family, Style style, int pixels) {
  QFont font(QString::fromLatin1(family));
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setBold(style.bold);
  font.setItalic(style.italic);
  font.setPixelSize(pixels);
  return font;
}

inline QImage DeviceSurface() {
  QImage surface(1, 1, QImage::Format_Mono);
  surface.setDotsPerMeterX(qRound(kResolution / 0.0254));
  surface.setDotsPerMeterY(qRound(kResolution / 0.0254));
  return surface;
}

inline QString Text(const std::vector<char32_t>& characters) {
  QString text;
  for (char32_t ch : characters) text += QChar(static_cast<char16_t>(ch));
  return text;
}

// Everything the engine says of one face at one size against Qt. Returns how many
// characters it answered for.
inline int CompareAtSize(FreeTypeFont& font, const char* family, Style style, int pixels) {
  const std::string where = Describe(family, style, pixels);
  const QFont qfont = DeviceFont(family, style, pixels);
  const QImage surface = DeviceSurface();
  const QFontMetrics metrics(qfont, &surface);
  EXPECT_EQ(font.Ascent(), metrics.ascent()) << where;
  EXPECT_EQ(font.Descent(), metrics.descent()) << where;
  EXPECT_EQ(font.Leading(), metrics.leading()) << where;

  std::vector<char32_t> answered;
  int sum = 0;
  for (const char32_t ch : MeasuredCharacters()) {
    const std::optional<int> advance = font.Advance(ch);
    if (!advance) continue;
    const int expected = metrics.horizontalAdvance(QChar(static_cast<char16_t>(ch)));
    EXPECT_EQ(*advance, expected) << where << " U+" << std::hex << static_cast<unsigned>(ch);
    answered.push_back(ch);
    sum += *advance;
  }
  // What the engine answers for sums to Qt's width of a text, in any order.
  std::vector<char32_t> reversed(answered.rbegin(), answered.rend());
  EXPECT_EQ(metrics.horizontalAdvance(Text(answered)), sum) << where;
  EXPECT_EQ(metrics.horizontalAdvance(Text(reversed) + Text(answered)), 2 * sum) << where;
  return static_cast<int>(answered.size());
}

// The face itself: the same file as Qt's (its tables), the same glyphs.
inline void CompareFace(const FreeTypeFont& font, const char* family, Style style) {
  const std::string where = Describe(family, style);
  const QRawFont raw = QRawFont::fromFont(DeviceFont(family, style, 83));
  for (const char* tag : {"head", "name", "glyf", "cmap", "OS/2"})
    EXPECT_TRUE(font.Table(tag) == raw.fontTable(tag).toStdString())
        << where << ": not Qt's face (table " << tag << ")";
  std::vector<char32_t> characters = MeasuredCharacters();
  characters.insert(characters.end(), {0x09, 0x0A, 0xAD, 0x0301, 0x0410, 0x4E00, 0xFFFD});
  for (const char32_t ch : characters) {
    const QChar qch(static_cast<char16_t>(ch));
    quint32 index = 0;
    int count = 1;
    ASSERT_TRUE(raw.glyphIndexesForChars(&qch, 1, &index, &count));
    EXPECT_EQ(font.GlyphIndex(ch), index) << where << " U+" << std::hex << static_cast<unsigned>(ch);
  }
  for (int cell : {1, 7, 50, 83, 97, 100, 141, 200, 1000, 4321})
    EXPECT_EQ(font.EmForCell(cell), QtEmForCell(DeviceFont(family, style, 83), cell)) << where << " cell " << cell;
}

}  // namespace font_test
