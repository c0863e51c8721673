// The Qt-free font engine must give Qt's own numbers wherever it answers: the device
// measures with either, and the documents must not change with the one it took.
#include <gtest/gtest.h>

#include <vector>

#include "FontComparison.h"
#include "support/QtTestEnvironment.h"

namespace {

using font_test::CompareAtSize;
using font_test::CompareFace;
using font_test::Describe;
using font_test::kStyles;
using font_test::Style;

testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new qt_test::QtEnvironment);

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
