// Hostile lines and rows for the line printer: very long lines print the very pieces
// that the plain reading of the line output rules gives (the printer's own code must
// not take the shortcut of copying or measuring the whole rest of a line per piece,
// but it must not change the output either), and extreme column widths keep every
// cell where its column is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lineprint/LinePrint.h"
#include "platform/testing/RecordingDevice.h"
#include "support/PlainLineOutput.h"

namespace {

std::vector<RecordingDevice::Text> DrawnTexts(const RecordingDevice& device) {
  std::vector<RecordingDevice::Text> texts;
  for (const auto& document : device.Documents())
    for (const auto& page : document.pages) texts.insert(texts.end(), page.texts.begin(), page.texts.end());
  return texts;
}

// Lines built from a repeated pattern up to a length.
std::string Repeat(const std::string& pattern, std::size_t length) {
  std::string text;
  text.reserve(length + pattern.size());
  while (text.size() < length) text += pattern;
  text.resize(length);
  return text;
}

struct LongLineCase {
  const char* name;
  std::string pattern;
  bool wordWrap;
  TAlignment alignment;
};

void PrintTo(const LongLineCase& c, std::ostream* out) { *out << c.name; }

const LongLineCase kLongLines[] = {
    {"NoBlanks", "abcdefghijklmnopqrstuvwxyz", true, taLeftJustify},
    {"Words", "lorem ipsum dolor sit amet ", true, taLeftJustify},
    {"WordsRightAligned", "lorem ipsum dolor sit amet ", true, taRightJustify},
    {"WordsCentred", "lorem ipsum dolor sit amet ", true, taCenter},
    {"WordsLongerThanALine", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz ", true, taLeftJustify},
    {"TabsAndControlBreaks", "cell\tvalue\x01next  two\x1f", true, taCenter},
    {"Blanks", "      ", true, taRightJustify},
    {"CutNoBlanks", "abcdefghijklmnopqrstuvwxyz", false, taLeftJustify},
    {"CutWords", "lorem ipsum dolor sit amet ", false, taRightJustify},
};

class LongLines : public ::testing::TestWithParam<LongLineCase> {};

// 30,000 characters: several hundred printed pieces and page breaks, still quick for
// the plain reading, which copies the rest of the line for every piece.
TEST_P(LongLines, PrintThePiecesOfThePlainRules) {
  const LongLineCase& c = GetParam();
  RecordingDevice& device = InstallRecordingDevice();
  TLinePrinter printer(nullptr);
  printer.SetWordWrap(c.wordWrap);
  printer.SetAlignment(c.alignment);
  const std::string line = Repeat(c.pattern, 30000);
  printer.BeginDoc();
  printer.WriteLine(line);
  printer.EndDoc();

  PlainLineOutput plain(device.Config().char_width, printer.PrintableWidth(), printer.TabSize(), c.wordWrap,
                        c.alignment);
  plain.WriteLine(line);
  const std::vector<RecordingDevice::Text> drawn = DrawnTexts(device);
  ASSERT_EQ(drawn.size(), plain.Printed().size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    ASSERT_EQ(drawn[i].text, plain.Printed()[i].text) << "piece " << i;
    ASSERT_EQ(drawn[i].x, printer.LeftOffset() + plain.Printed()[i].x) << "piece " << i;
  }
  if (c.wordWrap) {
    EXPECT_GT(device.Documents().front().pages.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(ThirtyThousandCharacters, LongLines, ::testing::ValuesIn(kLongLines),
                         [](const auto& info) { return std::string(info.param.name); });

// A million characters, with and without blanks: every character arrives on the page
// once, in order, except at most one blank per piece, the one the line was wrapped at;
// no piece is wider than the text area.
TEST(MillionCharacterLines, LoseNothingButTheBlanksTheyWrapAt) {
  for (const std::string pattern : {"abcdefghijklmnopqrstuvwxyz", "lorem ipsum dolor sit amet "}) {
    SCOPED_TRACE(pattern);
    RecordingDevice& device = InstallRecordingDevice();
    TLinePrinter printer(nullptr);
    const std::string line = Repeat(pattern, 1000000);
    printer.BeginDoc();
    printer.WriteLine(line);
    printer.EndDoc();
    const std::size_t perLine = static_cast<std::size_t>(printer.PrintableWidth() / device.Config().char_width);
    const std::vector<RecordingDevice::Text> drawn = DrawnTexts(device);
    std::string printed;
    for (const RecordingDevice::Text& piece : drawn) {
      ASSERT_LE(piece.text.size(), perLine);
      printed += piece.text;
    }
    EXPECT_LE(line.size() - printed.size(), drawn.size());
    std::erase(printed, ' ');
    std::string expected = line;
    std::erase(expected, ' ');
    EXPECT_TRUE(printed == expected) << "the characters other than blanks, in order";
  }
}

// A column so wide that its device width saturates pushes the next column beyond the
// right edge of every page; it must never come back round to the left of the page.
TEST(ExtremeColumns, AColumnBeyondASaturatedOneStaysRightOfIt) {
  RecordingDevice& device = InstallRecordingDevice();
  TLinePrinter printer(nullptr);
  printer.SetTableFormat("1e30|>1|^1");
  printer.BeginDoc();
  printer.WriteRow("first|second|third");
  printer.EndDoc();
  const std::vector<RecordingDevice::Text> drawn = DrawnTexts(device);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].x, printer.LeftOffset());
  EXPECT_GT(drawn[1].x, drawn[0].x);
  EXPECT_GT(drawn[2].x, drawn[0].x);
}

}  // namespace
