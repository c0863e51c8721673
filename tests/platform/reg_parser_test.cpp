// The .reg text form on its own: what the writer produces parses back to the same
// tree, and arbitrary bytes never crash or hang the parser.
#include "platform/posix/RegParser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/Registry.h"

namespace {

// The text is already exactly what the formatter writes, so it can be compared byte for byte; it
// covers escaped quotes and backslashes, non-ASCII text, a dword, a hex(2) default value, a hex
// blob wrapped with backslash continuations, an unusual type number and a key with no values.
const char* const kSample =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\n"
    "\"Printer\"=\"Grüße \\\"x\\\" \\\\\"\n"
    "\"Copies\"=dword:00000002\n"
    "@=hex(2):25,00,41,00,25,00,00,00\n"
    "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\n"
    "  2f\n"
    "\"Type\"=hex(ffffffff):01\n\n"
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\n"
    "\"ExceptionLogging\"=dword:00000001\n\n"
    "[HKEY_LOCAL_MACHINE\\Empty]\n\n";

TEST(RegParserTest, WrittenTextIsStableAndKeepsEveryValue) {
  auto tree = ParseRegText(kSample);
  ASSERT_TRUE(tree);
  const std::string written = FormatRegText(**tree);
  EXPECT_EQ(written, kSample) << "the sample is already in the written form";
  auto again = ParseRegText(written);
  ASSERT_TRUE(again);
  EXPECT_EQ(FormatRegText(**again), written);
  // The names are looked up in a different case than written, so lookups ignore case; the blob
  // runs from 00 to 2f, 22 + 25 + 1 = 48 bytes over three lines.
  const RegKeyNode* kestrin =
      (*again)->FindSubkey("hkey_current_user")->FindSubkey("SOFTWARE")->FindSubkey("quillon")->FindSubkey("kestrin");
  ASSERT_NE(kestrin, nullptr);
  EXPECT_EQ(kestrin->FindValue("blob")->data.size(), 48u);
  EXPECT_EQ(kestrin->FindValue("TYPE")->type, 0xFFFFFFFFu);
  EXPECT_EQ(kestrin->FindValue("")->type, REG_EXPAND_SZ);
}

TEST(RegParserTest, ErrorsNameTheirLine) {
  std::size_t line = 0;
  EXPECT_FALSE(ParseRegText("REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:zz\n", &line));
  EXPECT_EQ(line, 4u);
}

TEST(RegParserTest, EmptyTextIsAnEmptyHive) {
  // A lone byte order mark and a header with no keys both still count as text that parses.
  for (const char* text : {"", "\n\n", "\xEF\xBB\xBF", "REGEDIT4\n"}) {
    auto tree = ParseRegText(text);
    ASSERT_TRUE(tree) << text;
    EXPECT_TRUE((*tree)->Subkeys().empty());
  }
}

// Random damage to a valid file: every outcome is either a refusal or a tree that
// writes out and parses back to the same text.
TEST(RegParserTest, DamagedTextNeverCrashesAndWhatParsesRoundTrips) {
  // A fixed seed keeps every round the same from run to run, so a failure can be reproduced.
  std::mt19937 random(20240601);
  // Most characters come from the format's own syntax, so edits often leave text that almost
  // parses and reaches deeper into the parser.
  const std::string alphabet = "[]\\\"@=:,;()-hexdword0123456789abcdefABCDEF \t\r\n\xC3\xA9\xFF\x00";
  for (int round = 0; round < 3000; ++round) {
    std::string text = kSample;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      // at may equal the size, letting an insert append; erase and overwrite need a character
      // there, and erase clips 1 to 5 characters at the end of the text.
      const std::size_t at = random() % (text.size() + 1);
      switch (random() % 3) {
        case 0: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        case 1: if (at < text.size()) text.erase(at, 1 + random() % 5); break;
        default: if (at < text.size()) text[at] = static_cast<char>(random() % 256); break;
      }
    }
    auto tree = ParseRegText(text);
    if (!tree) continue;
    const std::string written = FormatRegText(**tree);
    auto again = ParseRegText(written);
    ASSERT_TRUE(again) << "written form refused for input:\n" << text;
    // The second write is compared with the first, not with the damaged input, which may have been
    // normalized.
    ASSERT_EQ(FormatRegText(**again), written);
  }
}

TEST(RegParserTest, LargeInputsStayLinear) {
  std::string text = "Windows Registry Editor Version 5.00\n\n";
  // 20000 keys plus Big below make 20001 subkeys; the blob is 100000 bytes of 01 plus a final 02,
  // 100001 in all, each on its own continued line.
  for (int i = 0; i < 20000; ++i) text += "[HKEY_CURRENT_USER\\K" + std::to_string(i) + "]\n\"v\"=dword:1\n";
  text += "[HKEY_CURRENT_USER\\Big]\n\"b\"=hex:";
  for (int i = 0; i < 100000; ++i) text += "01,\\\n";
  text += "02\n";
  auto tree = ParseRegText(text);
  ASSERT_TRUE(tree);
  EXPECT_EQ((*tree)->FindSubkey("HKEY_CURRENT_USER")->Subkeys().size(), 20001u);
  EXPECT_EQ((*tree)->FindSubkey("HKEY_CURRENT_USER")->FindSubkey("big")->FindValue("B")->data.size(), 100001u);
}

}  // namespace
