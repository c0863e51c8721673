// The Qt-free font engine on its own: what it declines, what it answers for, what it
// reads. That its numbers are Qt's is held in tests/platform/qt/freetype_font_test.cpp.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/fonts/FreeTypeFont.h"

namespace {

// Tests that name one of these files skip when it is not installed; the others match against
// whatever the system configuration offers.
const char kMonoRegular[] = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
const char kCffMono[] = "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf";

// Makes a fontconfig configuration holding only `files` current for the test's span, as
// the program does with the fonts a release carries.
class OnlyFonts {
 public:
  explicit OnlyFonts(std::initializer_list<const char*> files) {
    FcInit();
    // Keeps a reference to the configuration current now, so it survives being replaced and can be
    // restored when the object goes.
    previous_ = FcConfigReference(nullptr);
    FcConfig* config = FcConfigCreate();
    // The new configuration has no font folders of its own, so matching can only land on the files
    // added here.
    for (const char* file : files) FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file));
    FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration holds it
  }
  ~OnlyFonts() {
    // Makes the saved configuration current again, then drops the reference the constructor took.
    FcConfigSetCurrent(previous_);
    FcConfigDestroy(previous_);
  }
  // A copy would restore and release previous_ a second time.
  OnlyFonts(const OnlyFonts&) = delete;
  OnlyFonts& operator=(const OnlyFonts&) = delete;

 private:
  FcConfig* previous_;
};

// Cuts at the last '#', so a path that itself holds '#' stays whole: "/f/a#b.ttf#x" gives
// "/f/a#b.ttf".
std::string FileOf(const FreeTypeFont& font) { return font.Key().substr(0, font.Key().rfind('#')); }

// The length of table `tag` in the table directory of the font file at `path`.
std::size_t TableLength(const std::string& path, const std::string& tag) {
  std::ifstream in(path, std::ios::binary);
  const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto u16 = [&](std::size_t at) {
    // at() throws on a file too short for the directory instead of reading past its end.
    return static_cast<std::size_t>(static_cast<unsigned char>(data.at(at)) << 8 |
                                    static_cast<unsigned char>(data.at(at + 1)));
  };
  // In an sfnt file the table count is the big-endian 16-bit number at byte 4, and 16-byte table
  // records follow from byte 12: tag, checksum, offset, length.
  for (std::size_t i = 0; i < u16(4); ++i) {
    const std::size_t record = 12 + 16 * i;
    // The length is the record's last four bytes, read as two big-endian halves: halves 0x0001 and
    // 0x2000 give 0x12000, that is 73728.
    if (data.compare(record, 4, tag) == 0) return u16(record + 12) << 16 | u16(record + 14);
  }
  // No record with the tag gives 0, the same as an empty table.
  return 0;
}

TEST(FreeTypeFont, DeclinesFacesItCannotMeasureAsQtDoes) {
  struct Case {
    const char* family;
    bool bold, italic;
    const char* why;
  };
  // Each family either resolves to a face that is not fixed pitch or is a spelling Qt parses
  // differently from fontconfig, so Open must answer null rather than risk disagreeing with Qt.
  const Case cases[] = {
      {"Arial", false, false, "proportional (Liberation Sans)"},
      {"DejaVu Sans", true, false, "proportional, kerns"},
      {"Kestrin No Such Face", false, false, "the default face, proportional"},
      {"Kestrin No Such Face, Liberation Mono", false, false, "Qt reads a list of families"},
      {"Liberation Mono [1ASC]", false, false, "Qt reads a foundry"},
      {"\"Liberation Mono\"", false, false, "Qt takes the quotes off"},
      {" Liberation Mono", false, false, "Qt takes the blank off"},
      {"", false, false, "Qt's default family"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FreeTypeFont::Open(c.family, c.bold, c.italic), nullptr) << c.family << ": " << c.why;
}

TEST(FreeTypeFont, DeclinesStylesTheFaceLacks) {
  if (!std::filesystem::exists(kMonoRegular)) GTEST_SKIP() << kMonoRegular << " is not installed";
  // With only the regular file present, a bold or italic request has no real face of that style to
  // match.
  const OnlyFonts only({kMonoRegular});
  EXPECT_NE(FreeTypeFont::Open("Liberation Mono", false, false), nullptr);
  EXPECT_EQ(FreeTypeFont::Open("Liberation Mono", true, false), nullptr) << "Qt would thicken the regular face";
  EXPECT_EQ(FreeTypeFont::Open("Liberation Mono", false, true), nullptr) << "Qt would slant the regular face";
}

TEST(FreeTypeFont, DeclinesOutlinesOtherThanTrueType) {
  if (!std::filesystem::exists(kCffMono)) GTEST_SKIP() << kCffMono << " is not installed";
  const OnlyFonts only({kCffMono});
  EXPECT_EQ(FreeTypeFont::Open("Nimbus Mono PS", false, false), nullptr) << "fixed pitch, but CFF outlines";
}

// Each configuration made current is the one matched, also one made where an earlier
// one was freed.
TEST(FreeTypeFont, MatchesInTheCurrentConfiguration) {
  if (!std::filesystem::exists(kMonoRegular) || !std::filesystem::exists(kCffMono))
    GTEST_SKIP() << "needs " << kMonoRegular << " and " << kCffMono;
  // The two configurations alternate over three rounds, so each one is made after the previous was
  // restored and dropped; a match against a stale one would show as a font in the first block or a
  // wrong file in the second.
  for (int round = 0; round < 3; ++round) {
    {
      const OnlyFonts only({kCffMono});
      EXPECT_EQ(FreeTypeFont::Open("Courier New", false, false), nullptr) << round;
    }
    const OnlyFonts only({kMonoRegular});
    // No file here has that family, so whatever comes back must be the one file in the
    // configuration.
    const auto font = FreeTypeFont::Open("Courier New", false, false);
    ASSERT_NE(font, nullptr) << round;
    EXPECT_EQ(FileOf(*font), kMonoRegular);
  }
}

TEST(FreeTypeFont, AnswersOnlyForMeasuredCharactersTheFaceHas) {
  const auto font = FreeTypeFont::Open("Courier New", false, false);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Advance('M'), std::nullopt) << "no size set yet";
  ASSERT_TRUE(font->SetPixelSize(83));
  // 83 px times 0.6 em is 49.8, rounded to 50.
  EXPECT_EQ(font->Advance('M'), 50) << "0.6 em, rounded";
  for (const char32_t ch : {U'i', U' ', U'\u00A0', U'\u00FF', U'\u20AC', U'\u2014', U'\u0178'})
    EXPECT_EQ(font->Advance(ch), 50) << "U+" << std::hex << static_cast<unsigned>(ch);
  // Control characters, the soft hyphen, a combining accent and characters beyond the set above
  // get no answer rather than a guessed width.
  for (const char32_t ch :
       {U'\t', U'\n', U'\x7F', U'\u0080', U'\u00AD', U'\u0301', U'\u0410', U'\u4E00', U'\U0001F600'})
    EXPECT_EQ(font->Advance(ch), std::nullopt) << "U+" << std::hex << static_cast<unsigned>(ch);
  EXPECT_GT(font->Ascent(), 0);
  EXPECT_GT(font->Descent(), 0);
}

TEST(FreeTypeFont, DeclinesSizesOutOfRange) {
  const auto font = FreeTypeFont::Open("Courier New", false, false);
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->SetPixelSize(83));
  // A refused size also clears the size set before, so Advance has nothing to answer with until a
  // new size is accepted; 1 px is the smallest accepted.
  for (const int pixels : {0, -83, 1 << 20}) {
    EXPECT_FALSE(font->SetPixelSize(pixels)) << pixels;
    EXPECT_EQ(font->PixelSize(), 0) << "left unset after " << pixels;
    EXPECT_EQ(font->Advance('M'), std::nullopt) << pixels;
  }
  EXPECT_TRUE(font->SetPixelSize(1));
}

TEST(FreeTypeFont, GivesTheFacesGlyphsAndTables) {
  const auto font = FreeTypeFont::Open("Courier New", false, false);
  ASSERT_NE(font, nullptr);
  // Glyph 0 is the face's missing-glyph entry, so a nonzero index means the character is mapped.
  EXPECT_NE(font->GlyphIndex('A'), 0);
  EXPECT_NE(font->GlyphIndex('A'), font->GlyphIndex('B'));
  EXPECT_EQ(font->GlyphIndex(0x4E00), 0) << "not in the face";
  const std::string file = FileOf(*font);
  for (const char* tag : {"head", "glyf", "cmap", "hmtx"}) {
    // Each table's bytes must be exactly as long as the file's own table directory says, read by
    // the independent parser above.
    EXPECT_EQ(font->Table(tag).size(), TableLength(file, tag)) << tag;
    EXPECT_FALSE(font->Table(tag).empty()) << tag;
  }
  EXPECT_EQ(font->Table("kern"), "") << "absent";
  // A tag of fewer than four characters is refused outright.
  EXPECT_EQ(font->Table("hea"), "") << "not a tag";
}

TEST(FreeTypeFont, NamesOneFaceTheSameWhateverTheSizeOrName) {
  const auto courier = FreeTypeFont::Open("Courier New", false, false);
  const auto liberation = FreeTypeFont::Open("Liberation Mono", false, false);
  const auto bold = FreeTypeFont::Open("Courier New", true, false);
  // The key depends only on the face: two family names resolving to the same file share it, a new
  // size leaves it alone, and bold picks another face.
  ASSERT_TRUE(courier && liberation && bold);
  const std::string key = courier->Key();
  ASSERT_TRUE(courier->SetPixelSize(42));
  EXPECT_EQ(courier->Key(), key);
  EXPECT_EQ(liberation->Key(), key) << "the face behind the substitute";
  EXPECT_NE(bold->Key(), key);
}

// The unhinted cell of Liberation Mono is (1705 + 615) / 2048 em.
TEST(FreeTypeFont, ScalesTheEmToACell) {
  const auto font = FreeTypeFont::Open("Liberation Mono", false, false);
  ASSERT_NE(font, nullptr);
  // A 100 px cell needs 100 × 2048 / 2320 ≈ 88.3 px of em, rounded to 88; 1000 px gives about
  // 882.8, rounded to 883.
  EXPECT_EQ(font->EmForCell(100), 88);
  EXPECT_EQ(font->EmForCell(1000), 883);
  EXPECT_EQ(font->EmForCell(0), 1) << "never below one pixel";
}

// Fonts shared between threads (one face behind them) measure as on one thread.
TEST(FreeTypeFont, MeasuresOnSeveralThreadsAtOnce) {
  // Opens a font for every size from 6 to 89 px, regular and bold, and adds up the printable ASCII
  // advances with ascent and descent; a missing advance adds -1000000, so it cannot go unnoticed.
  const auto sum_of_advances = [] {
    long long sum = 0;
    for (int pixels = 6; pixels < 90; ++pixels) {
      for (const bool bold : {false, true}) {
        const auto font = FreeTypeFont::Open("Courier New", bold, false);
        if (!font || !font->SetPixelSize(pixels)) return -1LL;
        for (char32_t ch = 0x20; ch < 0x7F; ++ch) sum += font->Advance(ch).value_or(-1000000);
        sum += font->Ascent() + font->Descent();
      }
    }
    return sum;
  };
  std::vector<long long> sums(4);
  std::vector<std::thread> threads;
  // i is captured by value, so each thread writes only its own slot of sums.
  for (std::size_t i = 0; i < sums.size(); ++i) threads.emplace_back([&, i] { sums[i] = sum_of_advances(); });
  for (std::thread& thread : threads) thread.join();
  // The sum made afterwards on this thread is the reference; it must be positive, so runs that all
  // failed with -1 cannot agree.
  const long long expected = sum_of_advances();
  EXPECT_GT(expected, 0);
  for (const long long sum : sums) EXPECT_EQ(sum, expected);
}

}  // namespace
