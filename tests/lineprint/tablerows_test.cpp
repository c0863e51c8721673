// Table rows of TLinePrinter: cells, the column format, the column layout, passes with
// continuation text and the macros.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

#include "LinePrinterFixture.h"
#include "platform/SysUtils.h"
#include "support/ScopedClock.h"
#include "support/ScopedEnvironment.h"

namespace {

using Strings = std::vector<std::string>;

TDateTime FixedClock() { return TDateTime{2026, 12, 17, 3, 4, 5}; }

TEST(CellFunctionsTest, SplitCellsMakesOneCellMoreThanSeparators) {
  TStringList list;
  list.Add("stale");
  SplitCells("", list);
  EXPECT_EQ(list.Items(), Strings{""});
  SplitCells("a|b|", list);
  EXPECT_EQ(list.Items(), (Strings{"a", "b", ""}));
  SplitCells("||", list);
  EXPECT_EQ(list.Items(), (Strings{"", "", ""}));
}

TEST(CellFunctionsTest, ReplaceMacroReplacesEveryOccurrenceUnlessTheValueHoldsIt) {
  EXPECT_EQ(ReplaceMacro("$(PAGE)", "3", "$(PAGE) of $(PAGE)"), "3 of 3");
  EXPECT_EQ(ReplaceMacro("$(TITLE)", "my $(TITLE)", "a $(TITLE) b $(TITLE)"), "a $(TITLE) b $(TITLE)");
  EXPECT_EQ(ReplaceMacro("$(PAGE)", "x", "no macro"), "no macro");
  EXPECT_EQ(ReplaceMacro("$(PAGE)", "x", "$(page)"), "$(page)");
  // A replacement that completes a new occurrence with the text around it is replaced too.
  EXPECT_EQ(ReplaceMacro("$(LINE)", "$(LI", "$(LI$(LINE)NE)"), "$(LI$(LI");
}

class ColumnSpecTest : public ::testing::Test {
 protected:
  void SetUp() override { environment_.Set("LC_ALL", "C"); }

  ScopedEnvironment environment_;
};

TEST_F(ColumnSpecTest, ReadsAlignmentAndWidth) {
  struct Case {
    std::string spec;
    TAlignment alignment;
    float width;
  };
  const Case cases[] = {
      {"", taLeftJustify, 0.5f},      {"<", taLeftJustify, 0.5f},      {">", taRightJustify, 0.5f},
      {"^", taCenter, 0.5f},          {"2", taLeftJustify, 2.0f},      {"<2", taLeftJustify, 2.0f},
      {">1.25", taRightJustify, 1.25f}, {"^0", taCenter, 0.0f},        {">abc", taRightJustify, 0.5f},
      {"x2", taLeftJustify, 0.5f},    {"<<2", taLeftJustify, 0.5f},    {"1,5", taLeftJustify, 0.5f},
      {" 2 ", taLeftJustify, 2.0f},   {"-1.5", taLeftJustify, -1.5f},  {"2e-1", taLeftJustify, 0.2f},
      {"^.5", taCenter, 0.5f},        {"1.", taLeftJustify, 1.0f},     {"1 2", taLeftJustify, 0.5f},
  };
  for (const Case& c : cases) {
    TAlignment alignment = taCenter;
    float width = -99;
    ParseColumnSpec(c.spec, 0.5f, alignment, width);
    EXPECT_EQ(alignment, c.alignment) << "'" << c.spec << "'";
    EXPECT_EQ(width, c.width) << "'" << c.spec << "'";
  }
}

// The user's decimal separator: a comma where the locale says so. The locale is built
// into a scratch folder, since the machine may have none but C installed.
TEST_F(ColumnSpecTest, ReadsTheUsersDecimalComma) {
  const std::string dir = ::testing::TempDir() + "kestrin-locales";
  const std::string command = "mkdir -p " + dir + " && localedef -i de_DE -f UTF-8 " + dir +
                              "/de_DE.UTF-8 >/dev/null 2>&1";
  const bool built = std::system(("test -d " + dir + "/de_DE.UTF-8").c_str()) == 0 || std::system(command.c_str()) == 0;
  if (!built) GTEST_SKIP() << "cannot build the de_DE locale";
  environment_.Set("LOCPATH", dir);
  environment_.Set("LC_ALL", "de_DE.UTF-8");
  TAlignment alignment;
  float width;
  ParseColumnSpec("1,5", 0.5f, alignment, width);
  EXPECT_EQ(width, 1.5f);
  ParseColumnSpec("1.5", 0.5f, alignment, width);
  EXPECT_EQ(width, 0.5f);
  EXPECT_EQ(FormatDateTime("ddddd", FixedClock()), "17.12.2026");
}

// ---- rows on a 1950-wide text area at 300 dpi, 25 units per character ----

class TableRowTest : public LinePrinterTest {
 protected:
  void SetUp() override {
    environment_.Set("LC_ALL", "C");
    Install(PageConfig(1950, 3000));
    lp_ = std::make_unique<TLinePrinter>(nullptr);
    lp_->BeginDoc();
    device_->ClearMeasured();
  }
  void TearDown() override {
    lp_.reset();
    LinePrinterTest::TearDown();
  }

  ScopedEnvironment environment_;
  ScopedClock clock_{FixedClock};

  // Texts drawn so far on the open document, as (x, y, text).
  std::vector<std::tuple<int, int, std::string>> Texts() const {
    std::vector<std::tuple<int, int, std::string>> out;
    for (const auto& t : AllTexts()) out.emplace_back(t.x, t.y, t.text);
    return out;
  }

  std::unique_ptr<TLinePrinter> lp_;
};

using Drawn = std::vector<std::tuple<int, int, std::string>>;

TEST_F(TableRowTest, EmptyFormatIsOneFillerColumnAcrossTheTextArea) {
  lp_->WriteRow("first|second");
  EXPECT_EQ(Texts(), (Drawn{{0, 0, "first"}}));
  EXPECT_EQ(lp_->LineNumber(), 1);
}

TEST_F(TableRowTest, FillerColumnTakesWhatTheOthersAndTheGapsLeave) {
  lp_->SetTableFormat("<1|^|>1.5");
  lp_->WriteRow("L|C|R");
  // Columns 300, 1140 and 450 wide, starting at 0, 330 and 1500.
  EXPECT_EQ(Texts(), (Drawn{{0, 0, "L"}, {330 + (1140 - 25) / 2, 0, "C"}, {1500 + 450 - 25, 0, "R"}}));
}

TEST_F(TableRowTest, OnlyTheFirstZeroWidthColumnFills) {
  lp_->SetTableFormat("0|2|0");
  lp_->WriteRow("a|b|xyz");
  // The third column stays 0 wide: one character per printed line, from x 1950.
  EXPECT_EQ(Texts(), (Drawn{{0, 0, "a"},
                            {1320, 0, "b"},
                            {1950, 0, "x"},
                            {0, 48, ""},
                            {1320, 48, ""},
                            {1950, 48, "y"},
                            {0, 96, ""},
                            {1320, 96, ""},
                            {1950, 96, "z"}}));
}

TEST_F(TableRowTest, CellsContinueInTheirColumnsWhileWordWrapIsOn) {
  lp_->SetTableFormat("1|1");
  lp_->WriteRow("alpha beta gamma delta|x");
  EXPECT_EQ(Texts(), (Drawn{{0, 0, "alpha beta "}, {330, 0, "x"}, {0, 48, "gamma delta"}, {330, 48, ""}}));
  EXPECT_EQ(lp_->LineNumber(), 2);
}

TEST_F(TableRowTest, CellsAreCutWhileWordWrapIsOff) {
  lp_->SetTableFormat("1|1");
  lp_->SetWordWrap(false);
  lp_->WriteRow("alpha beta gamma delta|x");
  EXPECT_EQ(Texts(), (Drawn{{0, 0, "alpha beta g"}, {330, 0, "x"}}));
  EXPECT_EQ(lp_->LineNumber(), 1);
}

// WordWrap is read again after every pass, so a handler that changes it at the pass's
// new line decides whether the row goes on.
TEST_F(TableRowTest, AHandlerChangingWordWrapMidRowDecidesTheNextPass) {
  struct Case {
    const char* name;
    bool wrap_before, wrap_after_first_line;
    Drawn drawn;
  };
  const Case cases[] = {
      {"turned off", true, false, {{0, 0, "alpha beta "}, {330, 0, "x"}}},
      // The first pass cut 'alpha beta g' as a row without word wrap does; the rest
      // goes on word by word.
      {"turned on", false, true, {{0, 0, "alpha beta g"}, {330, 0, "x"}, {0, 48, "amma delta"}, {330, 48, ""}}},
  };
  lp_->SetTableFormat("1|1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn before = Texts();
    const int top = lp_->CurrentY();
    lp_->SetWordWrap(c.wrap_before);
    int new_lines = 0;
    lp_->SetOnNewLine([&](TObject*) {
      if (++new_lines == 1) lp_->SetWordWrap(c.wrap_after_first_line);
    });
    lp_->WriteRow("alpha beta gamma delta|x");
    const Drawn after = Texts();
    Drawn drawn;
    for (std::size_t i = before.size(); i < after.size(); ++i) {
      const auto& [x, y, text] = after[i];
      drawn.emplace_back(x, y - top, text);
    }
    EXPECT_EQ(drawn, c.drawn);
  }
}

TEST_F(TableRowTest, RightAlignedCellEndsAtItsColumnsEdge) {
  lp_->SetTableFormat(">1.5");
  lp_->WriteRow("total");
  EXPECT_EQ(Texts(), (Drawn{{325, 0, "total"}}));
}

TEST_F(TableRowTest, MoreOrFewerCellsThanColumns) {
  lp_->SetTableFormat("1|1");
  lp_->WriteRow("a|b|c");
  lp_->WriteRow("d");
  EXPECT_EQ(Texts(), (Drawn{{0, 0, "a"}, {330, 0, "b"}, {0, 48, "d"}, {330, 48, ""}}));
}

TEST_F(TableRowTest, NegativeWidthsPrintAsZeroWidthColumns) {
  lp_->SetTableFormat("-1|1");
  lp_->WriteRow("ab|c");
  EXPECT_EQ(Texts(), (Drawn{{0, 0, "a"}, {30, 0, "c"}, {0, 48, "b"}, {30, 48, ""}}));
  // A filler pushed below zero by the other columns does the same.
  lp_->SetTableFormat("5|5|0|1");
  lp_->WriteRow("|||z");
  EXPECT_EQ(std::get<0>(Texts().back()), 1500 + 30 + 1500 + 30 + 0 + 30);
}

TEST_F(TableRowTest, MacrosExpandInCells) {
  lp_->SetTitle("Report");
  lp_->NewPage();
  lp_->NewPage();
  lp_->NewLine();
  lp_->NewLine();
  lp_->SetTableFormat("3|3|3");
  lp_->WriteRow("Page $(PAGE) of $(TITLE)|$(LINE) $(page)|$(DATE) $(TIME)");
  const Drawn drawn = Texts();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(std::get<2>(drawn[0]), "Page 3 of Report");
  EXPECT_EQ(std::get<2>(drawn[1]), "2 $(page)");
  // The user's short date and long time formats (tested on their own with the
  // system's formatting).
  EXPECT_EQ(std::get<2>(drawn[2]), FormatDateTime("ddddd", FixedClock()) + " " + FormatDateTime("tt", FixedClock()));
}

TEST_F(TableRowTest, TitleHoldingAMacroIsLeftAsItStands) {
  lp_->SetTableFormat("3|3");
  lp_->SetTitle("see $(TITLE)");
  EXPECT_EQ(lp_->ExpandMacros("[$(TITLE)]"), "[$(TITLE)]");
  lp_->SetTitle("on $(PAGE)");
  EXPECT_EQ(lp_->ExpandMacros("[$(TITLE)]"), "[on $(PAGE)]");  // the page step has run already
}

TEST_F(TableRowTest, PrinterDrawingFailuresAreSwallowedOthersPropagate) {
  lp_->SetTableFormat("1|1");
  device_->FailOn(RecordingDevice::Op::TextOut);
  lp_->WriteRow("a|b");
  EXPECT_EQ(lp_->LineNumber(), 1);
  device_->FailOn(RecordingDevice::Op::TextOut, 0, RecordingDevice::FailWith::StdRuntimeError);
  EXPECT_THROW(lp_->WriteRow("a|b"), std::runtime_error);
  device_->ClearFailures();
  EXPECT_TRUE(Texts().empty());
}

TEST_F(TableRowTest, RowsBreakPagesThroughTheirLineAdvance) {
  Install(PageConfig(1950, 3 * 48));
  TLinePrinter lp(nullptr);
  lp.SetTableFormat("1");
  lp.BeginDoc();
  lp.WriteRow("alpha beta gamma delta epsilon zeta");
  lp.EndDoc();
  const auto pages = PagesOfTexts();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(pages[1][0].text, "epsilon zeta");
  EXPECT_EQ(pages[1][0].y, 0);
}

}  // namespace
