#include "jobs/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace {

using Lines = std::vector<std::string>;
struct Case { std::string text; Lines lines; };

const Case kLineEndCases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},          // a final line end adds no line
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},          // LF CR: two line ends
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},  // NUL ends the text
      {std::string("a\r\n\0\r\nb", 6), {"a"}},
      {std::string("\0abc", 4), {}},
      {"\f\r\nx\fy\t\x1b", {"\f", "x\fy\t\x1b"}},  // other control characters stay
};

Lines All(const TextLines& lines) {
  Lines all;
  for (std::size_t i = 0; i < lines.Count(); ++i) all.emplace_back(lines[i]);
  return all;
}

TEST(TextLinesTest, SplitsAtEveryKindOfLineEnd) {
  for (const Case& c : kLineEndCases) EXPECT_EQ(All(TextLines::Split(c.text)), c.lines) << testing::PrintToString(c.text);
}

// A file read from disk splits as the same text in memory, also where the lines run
// across the reader's 64 KiB pieces and into the sizes that take huge pages; a line's
// bytes can be changed in place.
TEST(TextLinesTest, LoadingSplitsAsTheWholeTextDoes) {
  ScratchFolder folder;
  for (const std::size_t lead : {std::size_t{1}, std::size_t{65535}, std::size_t{65536}, std::size_t{200000}}) {
    for (const Case& c : kLineEndCases) {
      const std::string text = std::string(lead, 'x') + c.text;
      EXPECT_EQ(All(TextLines::Load(folder.Write("job.txt", text))), All(TextLines::Split(text)))
          << lead << " + " << testing::PrintToString(c.text);
    }
  }
  std::string report;
  while (report.size() < (std::size_t{5} << 20)) report += "a report line of some length\r\n\f\r\n";
  EXPECT_EQ(All(TextLines::Load(folder.Write("job.txt", report))), All(TextLines::Split(report)));

  TextLines lines = TextLines::Load(folder.Write("job.txt", "ab\r\ncd"));
  lines.Bytes(1)[0] = 'X';
  EXPECT_EQ(All(lines), (Lines{"ab", "Xd"}));
}

}  // namespace
