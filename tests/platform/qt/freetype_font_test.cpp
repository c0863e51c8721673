// The Qt-free font engine must give Qt's own numbers wherever it answers: the device
// measures with either, and the documents must not change with the one it took.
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
#include "support/QtTestEnvironment.h"

namespace {

testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new qt_test::QtEnvironment);

constexpr int kResolution = 600;

struct Style {
  bool bold, italic;
};
constexpr Style kStyles[] = {{false, false}, {true, false}, {false, true}, {true, true}};
// Substitutes, the faces behind them, a name nothing is installed under, and names Qt
// reads otherwise than fontconfig (a list, a foundry, blanks, another case).
const char* const kFamilies[] = {"Courier New",
                                 "Liberation Mono",
                                 "DejaVu Sans Mono",
                                 "Arial",
                                 "Times New Roman",
                                 "Kestrin No Such Face",
                                 "Kestrin No Such Face, Liberation Mono",
                                 "Liberation Mono [1ASC]",
                                 " Liberation Mono",
                                 "liberation mono"};
// Every small size (hinted), the edge where Qt stops hinting, 10 pt at 600 dpi, large,
// and the largest the engine takes.
const std::vector<int> kPixelSizes = [] {
  std::vector<int> sizes;
  for (int pixels = 4; pixels <= 24; ++pixels) sizes.push_back(pixels);
  for (int pixels : {31, 42, 50, 63, 64, 65, 66, 71, 83, 100, 117, 128, 150, 199, 250, 333, 400, 1000, 4444, 16384})
    sizes.push_back(pixels);
  return sizes;
}();

std::string Describe(const char* family, Style style, int pixels = 0) {
  return std::string(family) + (style.bold ? " bold" : "") + (style.italic ? " italic" : "") +
         (pixels ? " at " + std::to_string(pixels) + " px" : "");
}

// The font as the printing device makes it.
QFont DeviceFont(const char* family, Style style, int pixels) {
  QFont font(QString::fromLatin1(family));
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setBold(style.bold);
  font.setItalic(style.italic);
  font.setPixelSize(pixels);
  return font;
}

QImage DeviceSurface() {
  QImage surface(1, 1, QImage::Format_Mono);
  surface.setDotsPerMeterX(qRound(kResolution / 0.0254));
  surface.setDotsPerMeterY(qRound(kResolution / 0.0254));
  return surface;
}

// The device's em size for a cell height, through Qt.
int QtEmForCell(QFont font, int cell) {
  constexpr int kDesignSize = 1000;
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setPixelSize(kDesignSize);
  const QFontMetricsF design(font);
  const qreal design_cell = design.ascent() + design.descent();
  return design_cell > 0 ? std::max(1, qRound(cell * kDesignSize / design_cell)) : cell;
}

QString Text(const std::vector<char32_t>& characters) {
  QString text;
  for (char32_t ch : characters) text += QChar(static_cast<char16_t>(ch));
  return text;
}

// Everything the engine says of one face at one size against Qt. Returns how many
// characters it answered for.
int CompareAtSize(FreeTypeFont& font, const char* family, Style style, int pixels) {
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
void CompareFace(const FreeTypeFont& font, const char* family, Style style) {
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

TEST(FreeTypeFontAgainstQt, AnswersAsQtDoesWhereverItAnswers) {
  for (const char* family : kFamilies) {
    for (const Style style : kStyles) {
      const std::unique_ptr<FreeTypeFont> font = FreeTypeFont::Open(family, style.bold, style.italic);
      if (!font) continue;
      CompareFace(*font, family, style);
      for (const int pixels : kPixelSizes)
        if (font->SetPixelSize(pixels)) CompareAtSize(*font, family, style, pixels);
    }
  }
}

// The text jobs print in Courier New: it must not fall back to Qt.
TEST(FreeTypeFontAgainstQt, TakesTheTextJobsFont) {
  for (const Style style : {Style{false, false}, Style{true, false}}) {
    const std::unique_ptr<FreeTypeFont> font = FreeTypeFont::Open("Courier New", style.bold, style.italic);
    ASSERT_NE(font, nullptr) << Describe("Courier New", style);
    for (const int pixels : {42, 83, 100}) {
      ASSERT_TRUE(font->SetPixelSize(pixels)) << Describe("Courier New", style, pixels);
      EXPECT_EQ(CompareAtSize(*font, "Courier New", style, pixels), static_cast<int>(MeasuredCharacters().size()))
          << "every measured character of " << Describe("Courier New", style, pixels);
    }
  }
}

}  // namespace
