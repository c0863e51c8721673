// With the fonts a release carries beside the program (the configuration
// UseBundledFonts makes current before Qt starts), the Qt-free font engine still picks
// Qt's faces and gives Qt's numbers: the bundled Liberation Mono is listed next to
// the system's copies of it, and Qt takes the copy it lists last.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "FontComparison.h"
#include "platform/print/BundledFonts.h"
#include "support/QtTestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using font_test::CompareAtSize;
using font_test::CompareFace;
using font_test::Describe;
using font_test::kStyles;
using font_test::Style;

const char kLiberation2[] = "/usr/share/fonts/truetype/liberation2";

// A program folder holding fonts/ with the release's fonts, made fontconfig's current
// configuration before the Qt environment below starts Qt.
class BundledFonts : public testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/kestrin-bundled-fonts-XXXXXX";
    folder_ = mkdtemp(pattern);
    fs::create_directory(folder_ / "fonts");
    for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
      const fs::path font = fs::path(kLiberation2) / (std::string("LiberationMono-") + style + ".ttf");
      if (fs::exists(font)) fs::copy_file(font, folder_ / "fonts" / font.filename());
    }
    UseBundledFonts(folder_.string() + "/");
  }
  void TearDown() override { fs::remove_all(folder_); }

 private:
  fs::path folder_;
};

testing::Environment* const kFonts = testing::AddGlobalTestEnvironment(new BundledFonts);
testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new qt_test::QtEnvironment);

TEST(FreeTypeFontWithBundledFonts, AnswersAsQtDoesAndTakesTheTextJobsFont) {
  if (!fs::exists(kLiberation2)) GTEST_SKIP() << kLiberation2 << " is not installed";
  for (const char* family : {"Courier New", "Liberation Mono"}) {
    for (const Style style : kStyles) {
      const std::unique_ptr<FreeTypeFont> font = FreeTypeFont::Open(family, style.bold, style.italic);
      ASSERT_NE(font, nullptr) << Describe(family, style) << ": the release's own font";
      CompareFace(*font, family, style);
      for (const int pixels : {8, 42, 64, 65, 83, 100, 400})
        if (font->SetPixelSize(pixels)) CompareAtSize(*font, family, style, pixels);
    }
  }
}

}  // namespace
