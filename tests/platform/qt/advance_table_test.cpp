// The byte-advance table must measure exactly as Qt does, or step aside.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include <random>

#include "platform/qt/AdvanceTable.h"
#include "platform/qt/AnsiText.h"
#include "support/QtTestEnvironment.h"

namespace {

testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new qt_test::QtEnvironment);

struct Measured {
  QFont font;
  QImage surface{1, 1, QImage::Format_Mono};
  std::unique_ptr<QFontMetrics> metrics;

  Measured(const char* family, int pixels) : font(QString::fromLatin1(family)) {
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setPixelSize(pixels);
    surface.setDotsPerMeterX(qRound(600 / 0.0254));
    surface.setDotsPerMeterY(qRound(600 / 0.0254));
    metrics = std::make_unique<QFontMetrics>(font, &surface);
  }
};

std::string RandomText(std::mt19937& random, std::size_t length, int lowest, int highest = 255) {
  std::uniform_int_distribution<int> byte(lowest, highest);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(byte(random)));
  return text;
}

TEST(AdvanceTable, FixedPitchWidthsEqualQtsOwnMeasurement) {
  for (int pixels : {42, 83, 100}) {
    Measured courier("Courier New", pixels);
    const AdvanceTable table(courier.font, *courier.metrics);
    std::mt19937 random(pixels);
    // Any byte from the blank up, and printable ASCII alone.
    for (const int highest : {0xFF, 0x7E})
      for (int i = 0; i < 200; ++i) {
        const std::string text = RandomText(random, static_cast<std::size_t>(i), 0x20, highest);
        const std::optional<int> width = table.Width(text);
        const int expected = courier.metrics->horizontalAdvance(AnsiToQString(text));
        if (width) EXPECT_EQ(*width, expected) << "pixels " << pixels << " length " << i << " up to " << highest;
        if (highest == 0x7E) EXPECT_TRUE(width.has_value());
      }
    EXPECT_TRUE(table.Width("abc").has_value()) << "the fixed-pitch font should use the table";
  }
}

TEST(AdvanceTable, StepsAsideForControlCharactersAndProportionalFonts) {
  Measured courier("Courier New", 42);
  const AdvanceTable table(courier.font, *courier.metrics);
  EXPECT_FALSE(table.Width(std::string("a\tb")).has_value());
  EXPECT_FALSE(table.Width(std::string("page\fbreak")).has_value());
  EXPECT_FALSE(table.Width(std::string("end\x7F")).has_value());
  EXPECT_FALSE(table.Width(std::string("co\xADop")).has_value()) << "a soft hyphen is invisible inside a word";
  EXPECT_EQ(table.Width(""), 0);

  Measured sans("Liberation Sans", 42);
  const AdvanceTable proportional(sans.font, *sans.metrics);
  EXPECT_FALSE(proportional.Width("AVAVA").has_value());
}

}  // namespace
