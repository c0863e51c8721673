// Code pages through the system's own converters.
#include <gtest/gtest.h>

#include <string>

#include "platform/CodePages.h"
#include "platform/system/SystemCodePages.h"

namespace {

TEST(CodePagesWin32, TheProcessStartsWithTheSystemsPages) {
  const CodePagePair system = SystemCodePagePair();
  EXPECT_EQ(OemCodePage(), system.oem);
  EXPECT_EQ(AnsiCodePage(), system.ansi);
  EXPECT_TRUE(SystemHasCodePage(system.oem));
  EXPECT_TRUE(SystemHasCodePage(system.ansi));
}

struct OemCase {
  CodePagePair pages;
  std::string oem, ansi;
};

// Letters go to the same letter of the ANSI page; control characters, the form feed
// among them, stay; what the ANSI page lacks becomes a look-alike.
const OemCase kOemCases[] = {
    {{437, 1252}, "\x81", "\xFC"},                       // u with diaeresis
    {{437, 1252}, "K\x94ln\x0C\x1B", "K\xF6ln\x0C\x1B"},  // o with diaeresis, FF, ESC
    {{437, 1252}, "\xC4\xB3\xC5\xB0", "-|+#"},           // box drawing and shade
    {{850, 1252}, "\x9C\xD5", "\xA3i"},                  // pound, dotless i
    {{866, 1251}, "\x80\xA0", "\xC0\xE0"},               // Cyrillic A, a
    {{852, 1250}, "\xA5", "\xB9"},                       // a with ogonek
};

TEST(CodePagesWin32, OemToAnsiAsTheSystemConverts) {
  const CodePagePair before = SystemCodePagePair();
  for (const OemCase& c : kOemCases) {
    SetCodePages(c.pages);
    EXPECT_EQ(OemToAnsi(c.oem), c.ansi) << c.pages.oem << " to " << c.pages.ansi;
  }
  SetCodePages(before);
}

TEST(CodePagesWin32, SystemConvertersKnowTheirPages) {
  EXPECT_EQ(SystemDecode(1252, "\x80\x41"), std::u32string(U"\u20AC" U"A"));
  EXPECT_EQ(SystemEncode(1252, U'\u20AC', false), "\x80");
  EXPECT_EQ(SystemEncode(1252, U'\u0416', false), "");
  EXPECT_EQ(SystemDecode(932, "\x82\xA0"), std::u32string(U"\u3042"));
  EXPECT_FALSE(SystemHasCodePage(12345));
}

}  // namespace
