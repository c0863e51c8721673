// The byte-advance table must measure exactly as Qt does, or step aside, whichever font
// measure gives it its advances: Qt's own, or the lean one over FreeType.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include <random>

#include "platform/print/AdvanceTable.h"
#include "platform/print/LeanFontMeasure.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/QtFontMeasure.h"
#include "support/QtTestEnvironment.h"

namespace {

testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new qt_test::QtEnvironment);

// A font at 600 dpi: Qt's metrics to check against, and the font measure (Qt's, or
// the lean one where it takes the font) that the table is built from.
struct Measured {
  QFont font;
  QImage surface{1, 1, QImage::Format_Mono};
  std::unique_ptr<QFontMetrics> metrics;
  std::unique_ptr<FontMeasure> measure;

  Measured(const char* family, int pixels, bool lean = false) : font(QString::fromLatin1(family)) {
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setPixelSize(pixels);
    surface.setDotsPerMeterX(qRound(600 / 0.0254));
    surface.setDotsPerMeterY(qRound(600 / 0.0254));
    metrics = std::make_unique<QFontMetrics>(font, &surface);
    const DeviceFont device_font{family, -pixels};
    if (lean) measure = LeanFontMeasure::Open(device_font, 600);
    if (!measure) measure = std::make_unique<QtFontMeasure>(device_font, 600);
  }
};

std::string RandomText(std::mt19937& random, std::size_t length, int lowest) {
  std::uniform_int_distribution<int> byte(lowest, 255);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(byte(random)));
  return text;
}

// Random text of characters whose width never depends on their neighbours: printable
// ASCII and the Latin-1 letters and signs, the soft hyphen left out.
std::string RandomPlainText(std::mt19937& random, std::size_t length) {
  std::string text = RandomText(random, length, 0x20);
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x7F || byte == 0xAD || (byte >= 0x80 && byte < 0xA0)) c = static_cast<char>('a' + byte % 26);
  }
  return text;
}

class AdvanceTableOf : public testing::TestWithParam<bool> {};

TEST_P(AdvanceTableOf, FixedPitchWidthsEqualQtsOwnMeasurement) {
  for (int pixels : {42, 83, 100}) {
    Measured courier("Courier New", pixels, GetParam());
    if (GetParam()) {
      ASSERT_TRUE(dynamic_cast<LeanFontMeasure*>(courier.measure.get())) << "the text job's font is lean";
    }
    const AdvanceTable table(*courier.measure);
    std::mt19937 random(pixels);
    for (int i = 0; i < 200; ++i) {
      const std::string text = RandomPlainText(random, static_cast<std::size_t>(i));
      const std::optional<int> width = table.Width(text);
      ASSERT_TRUE(width.has_value()) << "pixels " << pixels << " length " << i;
      EXPECT_EQ(*width, courier.metrics->horizontalAdvance(AnsiToQString(text))) << "pixels " << pixels << " length " << i;
    }
    // Any text at all: where the table gives a width, it is Qt's.
    for (int i = 0; i < 200; ++i) {
      const std::string text = RandomText(random, static_cast<std::size_t>(i), 0x20);
      const std::optional<int> width = table.Width(text);
      if (width.has_value()) {
        EXPECT_EQ(*width, courier.metrics->horizontalAdvance(AnsiToQString(text))) << "pixels " << pixels << " length " << i;
      }
    }
    EXPECT_TRUE(table.Width("abc").has_value()) << "the fixed-pitch font should use the table";
  }
}

TEST_P(AdvanceTableOf, StepsAsideForControlCharactersAndProportionalFonts) {
  Measured courier("Courier New", 42, GetParam());
  const AdvanceTable table(*courier.measure);
  EXPECT_FALSE(table.Width(std::string("a\tb")).has_value());
  EXPECT_FALSE(table.Width(std::string("page\fbreak")).has_value());
  EXPECT_FALSE(table.Width(std::string("end\x7F")).has_value());
  EXPECT_FALSE(table.Width(std::string("co\xADop")).has_value()) << "a soft hyphen is invisible inside a word";
  EXPECT_EQ(table.Width(""), 0);

  Measured sans("Liberation Sans", 42, GetParam());
  const AdvanceTable proportional(*sans.measure);
  EXPECT_FALSE(proportional.Width("AVAVA").has_value());
}

// The table keeps the widths of the last text's prefixes: each text in turn must still
// measure as Qt measures it, or step aside, whatever it shares with the one before.
TEST_P(AdvanceTableOf, TextsSharingAStartMeasureAsOnTheirOwn) {
  Measured courier("Courier New", 83, GetParam());
  const AdvanceTable table(*courier.measure);
  std::mt19937 random(7);
  const std::string line = RandomPlainText(random, 200);
  std::string changed = line;
  changed[120] = changed[120] == 'x' ? 'y' : 'x';
  std::string tabbed = line;
  tabbed[50] = '\t';
  const std::string longest = RandomPlainText(random, 6000);
  const std::string texts[] = {
      line,                                // first
      line.substr(0, 84), line.substr(0, 8), line.substr(0, 0), line,  // its prefixes, longest first
      line + "tail", line.substr(0, 99),   // longer, then shorter again
      changed, changed.substr(0, 121), line.substr(0, 130),  // a difference past the start
      tabbed.substr(0, 50), tabbed, tabbed.substr(0, 60), tabbed.substr(0, 40), line,  // one Qt must measure
      line.substr(1), longest, longest.substr(0, 4096), longest.substr(0, 5000), line,  // no shared start; long texts
  };
  for (const std::string& text : texts) {
    const std::optional<int> width = table.Width(text);
    if (text.find('\t') != std::string::npos) {
      EXPECT_FALSE(width.has_value()) << text.size();
    } else {
      ASSERT_TRUE(width.has_value()) << text.size();
      EXPECT_EQ(*width, courier.metrics->horizontalAdvance(AnsiToQString(text))) << text.size();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FontMeasures, AdvanceTableOf, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Lean" : "Qt"; });

}  // namespace
