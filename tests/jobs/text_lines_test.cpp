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

TEST(TextLinesTest, SplitsAtEveryKindOfLineEnd) {
  for (const Case& c : kLineEndCases) {
    TStringList list;
    list.Add("stale");
    SplitTextLines(c.text, list);
    EXPECT_EQ(list.Items(), c.lines) << testing::PrintToString(c.text);
  }
}

// A file is read in pieces: lines, CR LF pairs and the NUL that ends the text must come
// out the same wherever a piece ends. Each line-end case is placed so that it straddles
// the first piece boundaries of the reader (pieces of 64 KiB, or any size up to that),
// after a first line that runs across them.
TEST(TextLinesTest, LoadingSplitsAsTheWholeTextDoesWhereverTheReadsEnd) {
  ScratchFolder folder;
  for (const std::size_t lead : {std::size_t{1}, std::size_t{65533}, std::size_t{65535}, std::size_t{65536},
                                 std::size_t{65537}, std::size_t{200000}}) {
    for (const Case& c : kLineEndCases) {
      const std::string text = std::string(lead, 'x') + c.text;
      TStringList whole, loaded;
      SplitTextLines(text, whole);
      loaded.Add("stale");
      LoadTextLines(folder.Write("job.txt", text), loaded);
      EXPECT_EQ(loaded.Items(), whole.Items()) << lead << " + " << testing::PrintToString(c.text);
    }
  }
}

}  // namespace
