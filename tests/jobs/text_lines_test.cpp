#include "jobs/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(TextLinesTest, SplitsAtEveryKindOfLineEnd) {
  struct Case { std::string text; Lines lines; };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    TStringList list;
    list.Add("stale");
    SplitTextLines(c.text, list);
    EXPECT_EQ(list.Items(), c.lines) << testing::PrintToString(c.text);
  }
}

}  // namespace
