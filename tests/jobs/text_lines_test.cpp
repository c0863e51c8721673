#include "jobs/TextLines.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FailingTextSource.h"
#include "platform/Exceptions.h"
#include "support/PlainTextLines.h"
#include "support/ScratchFolder.h"

namespace {

using Lines = std::vector<std::string>;
struct Case { std::string text; Lines lines; };

const Case kLineEndCases[] = {
    {"", {}},
    {"a", {"a"}},                // no line end at the end
    {"a\r\nb\r\n", {"a", "b"}},  // a final line end adds no line
    {"a\nb\n", {"a", "b"}},
    {"a\rb\r", {"a", "b"}},
    {"one\rtwo\rthree", {"one", "two", "three"}},
    {"a\r\n\r\nb", {"a", "", "b"}},
    {"a\n\rb", {"a", "", "b"}},  // LF CR: two line ends
    {"a\r\r\nb", {"a", "", "b"}},
    {"a\r\rb\n\nc\r\n\r\nd", {"a", "", "b", "", "c", "", "d"}},
    {"a\rb\nc\r\nd\n\re", {"a", "b", "c", "d", "", "e"}},
    {"\r\n", {""}},
    {"\r", {""}},
    {"\n\n", {"", ""}},
    {"\r\r", {"", ""}},
    {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},  // NUL ends the text
    {std::string("a\r\n\0\r\nb", 6), {"a"}},
    {std::string("a\r\0\nb", 5), {"a"}},  // a CR right before the NUL is a line end
    {std::string("ab\0", 3), {"ab"}},
    {std::string("\0abc", 4), {}},
    {std::string("a\rb\0\rc", 6), {"a", "b"}},
    {"\f\r\nx\fy\t\x1b", {"\f", "x\fy\t\x1b"}},  // other control characters stay
    {"\f\r\f\n\f", {"\f", "\f", "\f"}},          // form-feed lines with each line end
};

Lines All(TextLines lines) {
  Lines all;
  for (std::span<char> line; lines.Next(line);) all.emplace_back(line.begin(), line.end());
  return all;
}


// Every case read in pieces of every size up to its own length and beyond: each line
// end, a CR LF among them, falls on each side of a piece's end, and lines run across
// several pieces.
TEST(TextLinesTest, SplitsAtEveryKindOfLineEndWhereverThePiecesEnd) {
  for (const Case& c : kLineEndCases) {
    EXPECT_EQ(All(TextLines::Split(c.text)), c.lines) << testing::PrintToString(c.text);
    for (std::size_t piece = 1; piece <= c.text.size() + 1; ++piece)
      EXPECT_EQ(All(TextLines::Split(c.text, piece)), c.lines)
          << testing::PrintToString(c.text) << " in pieces of " << piece;
  }
}

// Random mixtures of the bytes that matter, against the plain reading, in small and
// odd-sized pieces and behind a lead that moves the line ends across a piece's end.
TEST(TextLinesTest, RandomTextsSplitAsThePlainReadingDoes) {
  std::mt19937 random(2604);
  const char kBytes[] = {'a', 'b', '\r', '\n', '\f', '\0', '\r', '\n', 'a'};
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 40, 'x');
    for (std::size_t n = random() % 60; n > 0; --n) text += kBytes[random() % sizeof kBytes];
    if (random() % 2) std::erase(text, '\0');
    const std::size_t piece = 1 + random() % 17;
    ASSERT_EQ(All(TextLines::Split(text, piece)), PlainTextLines(text))
        << testing::PrintToString(text) << " in pieces of " << piece;
  }
}

// Lines of a text whose lines end in lone CRs, LFs and CR LFs alike, many to a piece and
// many pieces long, as the job file of a long report is read.
TEST(TextLinesTest, LongTextsOfEachLineEndSplitAlike) {
  Lines lines;
  for (int i = 0; i < 40000; ++i) lines.push_back(i % 61 == 60 ? "\f" : "line " + std::to_string(i) + " of the report");
  for (const char* end : {"\r", "\n", "\r\n"}) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    EXPECT_EQ(All(TextLines::Split(text)), lines) << testing::PrintToString(end);
    EXPECT_EQ(All(TextLines::Split(text, 4096 + 1)), lines) << testing::PrintToString(end);
  }
}

// A line many pieces long comes whole, with each line end after it, and as the last
// line with none.
TEST(TextLinesTest, ALineLongerThanManyPiecesComesWhole) {
  const std::string long_line(1000003, 'w');
  for (const char* end : {"\r", "\r\n", "\n"}) {
    const std::string text = "before\r" + long_line + end + "after";
    EXPECT_EQ(All(TextLines::Split(text, 4096)), (Lines{"before", long_line, "after"})) << testing::PrintToString(end);
  }
  EXPECT_EQ(All(TextLines::Split("before\n" + long_line, 4096)), (Lines{"before", long_line}));
}

// A read that fails raises from where the lines need it: from the start when the first
// piece cannot be read, from the line that runs into the failing piece later; the
// lines before it come first. Nothing is read past a NUL, so a failure there is never
// met.
TEST(TextLinesTest, AReadThatFailsRaisesWhereTheLinesNeedIt) {
  int reads = 0;
  EXPECT_THROW(TextLines(std::make_unique<FailingTextSource>("one\r\ntwo\r\n", 0, reads), 4), EReadError);

  TextLines lines(std::make_unique<FailingTextSource>("one\r\ntwo\r\nthree\r\n", 8, reads), 4);
  std::span<char> line;
  ASSERT_TRUE(lines.Next(line));
  EXPECT_EQ(std::string(line.begin(), line.end()), "one");
  EXPECT_THROW(lines.Next(line), EReadError);  // "two" runs past the 8 good bytes

  EXPECT_EQ(All(TextLines(std::make_unique<FailingTextSource>(std::string("one\r\n\0two", 9), 7, reads), 4)),
            Lines{"one"});
  reads = 0;
  All(TextLines(std::make_unique<FailingTextSource>(std::string("one\0", 4) + std::string(100, 'x'), 104, reads), 4));
  EXPECT_EQ(reads, 1);
}

// A file read from disk splits as the same text in memory, also where the lines run
// across the reader's pieces; a line's bytes can be changed in place.
TEST(TextLinesTest, FilesSplitAsTheirTextDoes) {
  ScratchFolder folder;
  for (const std::size_t lead :
       {std::size_t{1}, TextLines::kPieceBytes - 1, TextLines::kPieceBytes, std::size_t{200000}}) {
    for (const Case& c : kLineEndCases) {
      const std::string text = std::string(lead, 'x') + c.text;
      EXPECT_EQ(All(TextLines::Open(folder.Write("job.txt", text))), PlainTextLines(text))
          << lead << " + " << testing::PrintToString(c.text);
    }
  }
  std::string report;
  while (report.size() < (std::size_t{5} << 20)) report += "a report line of some length\r\n\f\r\n";
  EXPECT_EQ(All(TextLines::Open(folder.Write("job.txt", report))), PlainTextLines(report));

  TextLines lines = TextLines::Open(folder.Write("job.txt", "ab\r\ncd\r\nef"));
  std::span<char> line;
  ASSERT_TRUE(lines.Next(line));
  ASSERT_TRUE(lines.Next(line));
  line[0] = 'X';
  EXPECT_EQ(std::string(line.begin(), line.end()), "Xd");
  ASSERT_TRUE(lines.Next(line));
  EXPECT_EQ(std::string(line.begin(), line.end()), "ef");
}

}  // namespace
