/*
 * Tests the process-wide OEM/ANSI code page pair and the conversions built on it. SetCodePages
 * sets the pair that later conversions use and that OemCodePage and AnsiCodePage report, so each
 * test sets its pair first and the fixture puts {437, 1252} back afterwards. CodePagesForLocale
 * picks a pair from a locale name, and SystemLocaleName picks that name from the environment. The
 * conversions run from OEM bytes to ANSI bytes, and from ANSI bytes to UTF-16 and UTF-8 and back,
 * including characters the target page cannot hold.
 */
#include "platform/CodePages.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/system/SystemCodePages.h"

namespace {

class CodePagesTest : public ::testing::Test {
 protected:
  // The pair is process state, so it is reset here to keep one test's pair from leaking into the
  // next.
  void TearDown() override { SetCodePages({437, 1252}); }
};

// Converts under the given pair; the pair stays set after the call.
std::string Oem(const std::string& text, CodePagePair pages) {
  SetCodePages(pages);
  return OemToAnsi(text);
}

TEST_F(CodePagesTest, PagesFollowTheLocaleName) {
  struct Case { const char* locale; CodePagePair pages; };
  // The pair follows language and territory, not the encoding. en_US gets 437 but en_GB gets 850,
  // ru_RU.KOI8-R still gets 866/1251, the @euro modifier changes nothing, and unknown or empty
  // names fall back to 437/1252.
  const Case cases[] = {
      {"C", {437, 1252}},          {"POSIX", {437, 1252}},       {"C.UTF-8", {437, 1252}},
      {"", {437, 1252}},           {"en_US.UTF-8", {437, 1252}}, {"en_GB.UTF-8", {850, 1252}},
      {"de_DE.UTF-8@euro", {850, 1252}}, {"de_AT", {850, 1252}}, {"ru_RU.KOI8-R", {866, 1251}},
      {"pl_PL.UTF-8", {852, 1250}}, {"cs_CZ", {852, 1250}},     {"el_GR.UTF-8", {737, 1253}},
      {"tr_TR.UTF-8", {857, 1254}}, {"pt_BR.UTF-8", {850, 1252}}, {"pt_PT.UTF-8", {860, 1252}},
      {"ja_JP.UTF-8", {932, 932}},  {"zh_TW.UTF-8", {950, 950}}, {"zh_CN.UTF-8", {936, 936}},
      {"xx_YY.UTF-8", {437, 1252}},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePagesForLocale(c.locale), c.pages) << c.locale;
}

TEST_F(CodePagesTest, LocaleNameTakesLcAllThenLcCtypeThenLang) {
  struct Case { const char* all; const char* ctype; const char* lang; const char* expected; };
  // The first non-empty variable wins and an empty one is passed over; with all three empty the
  // name is C.
  const Case cases[] = {
      {"de_DE.UTF-8", "ru_RU.UTF-8", "pl_PL.UTF-8", "de_DE.UTF-8"},
      {"", "ru_RU.UTF-8", "pl_PL.UTF-8", "ru_RU.UTF-8"},
      {"", "", "pl_PL.UTF-8", "pl_PL.UTF-8"},
      {"", "", "", "C"},
  };
  ScopedEnvironment environment;
  for (const Case& c : cases) {
    environment.Set("LC_ALL", c.all);
    environment.Set("LC_CTYPE", c.ctype);
    environment.Set("LANG", c.lang);
    EXPECT_EQ(SystemLocaleName(), c.expected);
  }
}

// Single bytes across the usual pairs: letters map exactly, what the ANSI page lacks
// maps to its look-alike, control characters and ASCII stay.
TEST_F(CodePagesTest, OemBytesBecomeTheirAnsiCounterparts) {
  struct Case { CodePagePair pages; unsigned char oem; unsigned char ansi; const char* what; };
  const Case cases[] = {
      {{437, 1252}, 0x81, 0xFC, "u diaeresis"},    {{437, 1252}, 0x84, 0xE4, "a diaeresis"},
      {{437, 1252}, 0x94, 0xF6, "o diaeresis"},    {{437, 1252}, 0xE1, 0xDF, "sharp s"},
      {{437, 1252}, 0x9C, 0xA3, "pound"},          {{437, 1252}, 0xF8, 0xB0, "degree"},
      {{437, 1252}, 0xC4, '-', "light horizontal"}, {{437, 1252}, 0xCD, '-', "double horizontal"},
      {{437, 1252}, 0xB3, '|', "light vertical"},  {{437, 1252}, 0xBA, '|', "double vertical"},
      {{437, 1252}, 0xDA, '+', "corner"},          {{437, 1252}, 0xC5, '+', "cross"},
      {{437, 1252}, 0xCE, '+', "double cross"},    {{437, 1252}, 0xB0, '#', "light shade"},
      {{437, 1252}, 0xB2, '#', "dark shade"},      {{437, 1252}, 0xDB, '#', "full block"},
      {{437, 1252}, 0xE0, 'a', "alpha"},           {{437, 1252}, 0xF9, 0xB7, "bullet operator"},
      {{437, 1252}, 0x0C, 0x0C, "form feed"},      {{437, 1252}, 0x09, 0x09, "tab"},
      {{437, 1252}, 0x1B, 0x1B, "escape"},         {{437, 1252}, 0x7F, 0x7F, "delete"},
      {{437, 1252}, 0x00, 0x00, "NUL"},            {{437, 1252}, 'A', 'A', "ASCII"},
      {{850, 1252}, 0x81, 0xFC, "u diaeresis"},    {{850, 1252}, 0xD5, 'i', "dotless i"},
      {{850, 1252}, 0xC9, '+', "corner"},          {{866, 1251}, 0x80, 0xC0, "Cyrillic A"},
      {{866, 1251}, 0xEF, 0xFF, "Cyrillic ya"},    {{866, 1251}, 0xC4, '-', "light horizontal"},
      {{852, 1250}, 0xA5, 0xB9, "a ogonek"},       {{852, 1250}, 0x88, 0xB3, "l stroke"},
      {{1252, 1252}, 0x81, 0x81, "equal pages"},   {{932, 932}, 0x81, 0x81, "double-byte pages"},
  };
  for (const Case& c : cases) {
    // Each byte is converted on its own. Where the ANSI page lacks the character, a look-alike
    // such as '-', '|', '+' or '#' is expected instead of '?'.
    EXPECT_EQ(Oem(std::string(1, static_cast<char>(c.oem)), c.pages), std::string(1, static_cast<char>(c.ansi)))
        << c.pages.oem << "/" << c.pages.ansi << " " << c.what;
  }
}

TEST_F(CodePagesTest, EveryOem437ByteHasAnAnsiCharacter) {
  SetCodePages({437, 1252});
  std::string all(256, '\0');
  for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<char>(b);
  const std::string converted = OemToAnsi(all);
  ASSERT_EQ(converted.size(), 256u);  // byte for byte, NUL included
  // Only bytes from 0x20 up are checked for '?'; the byte '?' itself is skipped because it
  // converts to itself.
  for (int b = 0x20; b < 256; ++b) {
    if (b == '?') continue;
    EXPECT_NE(converted[static_cast<std::size_t>(b)], '?') << std::hex << b;
  }
}

TEST_F(CodePagesTest, AnsiTextDecodesWithTheAnsiPage) {
  struct Case { CodePagePair pages; std::string ansi; std::u16string unicode; std::string utf8; };
  const Case cases[] = {
      {{437, 1252}, "Gr\xFC\xDF" "e", u"Grüße", "Grüße"},
      {{437, 1252}, "\x80 \x81", u"€ \u0081", "€ \xC2\x81"},
      {{866, 1251}, "\xCF\xF0\xE8", u"При", "При"},
      {{852, 1250}, "\xB9", u"ą", "ą"},
  };
  for (const Case& c : cases) {
    SetCodePages(c.pages);
    // Byte 0x81, undefined in 1252, comes back as U+0081 rather than as a replacement character,
    // which is what lets the round trip below restore every byte.
    EXPECT_EQ(AnsiToUnicode(c.ansi), c.unicode) << c.utf8;
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
  }
}

TEST_F(CodePagesTest, UnicodeTextEncodesIntoTheAnsiPage) {
  struct Case { std::string utf8; std::string ansi; };
  const Case cases[] = {
      {"Grüße", "Gr\xFC\xDF" "e"}, {"€", "\x80"}, {"┌─┐", "+-+"}, {"日本", "??"},
      {"a\xFF" "b", "a?b"},  // a malformed UTF-8 byte
  };
  SetCodePages({437, 1252});
  // Characters the page lacks become '?': the two CJK characters give two, and the malformed byte
  // 0xFF gives one. The box-drawing line maps to its look-alikes.
  for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
  // The emoji outside the 16-bit range takes two UTF-16 units yet yields a single '?'.
  EXPECT_EQ(UnicodeToAnsi(u"Grüße \U0001F600"), "Gr\xFC\xDF" "e ?");
}

// Text read from Unicode sources (the registry files) must come back as the very bytes
// it was written from, undefined bytes of the page included.
TEST_F(CodePagesTest, EveryAnsiByteSurvivesATripThroughUnicode) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (int ansi : {1250, 1251, 1252}) {
    SetCodePages({437, ansi});
    // The OEM page stays at 437 since only the ANSI page takes part in this trip.
    EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(all)), all) << "ANSI page " << ansi;
  }
}

TEST_F(CodePagesTest, SetCodePagesChangesWhatTheProcessReports) {
  SetCodePages({866, 1251});
  EXPECT_EQ(OemCodePage(), 866);
  EXPECT_EQ(AnsiCodePage(), 1251);
}

}  // namespace
