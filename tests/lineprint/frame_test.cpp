// The page frame of TLinePrinter: border lines, header and footer rows.
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "LinePrinterFixture.h"
#include "platform/SysUtils.h"
#include "support/ScopedClock.h"
#include "support/ScopedEnvironment.h"

// Lines compare and print by their ends and pen, for the expectations below.
bool operator==(const RecordingDevice::Line& a, const RecordingDevice::Line& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.pen_width == b.pen_width;
}

void PrintTo(const RecordingDevice::Line& l, std::ostream* os) {
  *os << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ") pen " << l.pen_width;
}

namespace {

using Line = RecordingDevice::Line;
using Strings = std::vector<std::string>;

TDateTime FixedClock() { return TDateTime{2026, 12, 17, 3, 4, 5}; }

// The worked example: 300 dpi, text area at (250, 250), 1950 x 2700, line height 50,
// printable page 3200 high, BorderOffset 0.1 inch.
class FrameTest : public LinePrinterTest {
 protected:
  void SetUp() override { environment_.Set("LC_ALL", "C"); }

  ScopedEnvironment environment_;
  ScopedClock clock_{FixedClock};

  static RecordingDeviceConfig ExampleConfig() {
    RecordingDeviceConfig config = PageConfig(2400, 3200);
    config.metrics.tmHeight = 50;
    return config;
  }

  // Shapes lp's text area as the worked example has it and checks the result.
  static void ShapeExample(TLinePrinter& lp, int top = 250, int bottom = 250) {
    SetTextArea(lp, 250, top, 200, bottom);
    lp.SetBorderOffset(0.1f);
    lp.SetPageBorders({pbTop, pbBottom, pbLeft, pbRight});
    ASSERT_EQ(lp.LeftOffset(), 250);
    ASSERT_EQ(lp.TopOffset(), top);
    ASSERT_EQ(lp.PrintableWidth(), 1950);
  }

  const RecordingDevice::Page& Page(std::size_t i) const { return device_->Documents().back().pages.at(i); }
};

TEST_F(FrameTest, BordersOfTheWorkedExample) {
  Install(ExampleConfig());
  TLinePrinter lp(nullptr);
  ShapeExample(lp);
  ASSERT_EQ(lp.PrintableHeight(), 2700);
  lp.BeginDoc();
  lp.EndDoc();
  EXPECT_EQ(Page(0).lines, (std::vector<Line>{{220, 220, 2230, 220, 2},
                                              {220, 2980, 2230, 2980, 2},
                                              {220, 220, 220, 2980, 2},
                                              {2230, 220, 2230, 2980, 2}}));
}

TEST_F(FrameTest, BordersWithUnequalResolutions) {
  RecordingDeviceConfig config = ExampleConfig();
  config.dpi_x = 600;
  config.offset_x = 150;
  config.page_width = 4800;
  config.physical_width = 5100;
  Install(config);
  TLinePrinter lp(nullptr);
  SetTextArea(lp, 500, 250, 400, 250);
  lp.SetBorderOffset(0.1f);
  lp.SetPageBorders({pbTop, pbBottom, pbLeft, pbRight});
  ASSERT_EQ(lp.LeftOffset(), 500);
  ASSERT_EQ(lp.PrintableWidth(), 3900);
  lp.BeginDoc();
  lp.EndDoc();
  EXPECT_EQ(Page(0).lines, (std::vector<Line>{{470, 220, 4430, 220, 2},
                                              {470, 2980, 4430, 2980, 2},
                                              {440, 190, 440, 3010, 4},
                                              {4460, 190, 4460, 3010, 4}}));
}

TEST_F(FrameTest, HeaderAndFooterSitAgainstTheBorders) {
  Install(ExampleConfig());
  TLinePrinter lp(nullptr);
  ShapeExample(lp);
  lp.SetTitle("Ledger");
  lp.SetHeaderFormat("<2|^|>2");
  lp.SetHeader("$(TITLE)|Page $(PAGE)|$(DATE)");
  lp.SetFooter("end of page $(PAGE)");
  lp.BeginDoc();
  lp.NewPage();
  EXPECT_EQ(lp.LineNumber(), 0);
  lp.EndDoc();
  const auto& texts = Page(1).texts;
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].text, "Ledger");
  EXPECT_EQ(texts[0].x, 250);
  EXPECT_EQ(texts[0].y, 170);
  EXPECT_EQ(texts[1].text, "Page 2");
  EXPECT_EQ(texts[1].x, 1150);
  // The user's short date format (tested on its own with the system's formatting).
  EXPECT_EQ(texts[2].text, FormatDateTime("ddddd", FixedClock()));
  EXPECT_EQ(texts[2].x + 25 * static_cast<int>(texts[2].text.size()), 2200);
  EXPECT_EQ(texts[3].text, "end of page 2");
  EXPECT_EQ(texts[3].x, 250);
  EXPECT_EQ(texts[3].y, 2980);
  EXPECT_EQ(lp.TableFormat(), "");  // put back
}

TEST_F(FrameTest, HeaderAboveOrFooterBelowThePrintablePageIsLeftOut) {
  Install(ExampleConfig());
  TLinePrinter lp(nullptr);
  ShapeExample(lp, 40, 20);  // header would start at -40; footer at 40 + 30 + 3140 > 3200
  lp.SetHeader("head");
  lp.SetFooter("foot");
  lp.BeginDoc();
  lp.EndDoc();
  EXPECT_TRUE(Page(0).texts.empty());
}

TEST_F(FrameTest, LineMacroInTheHeaderCountsThePreviousPage) {
  Install(ExampleConfig());
  TLinePrinter lp(nullptr);
  ShapeExample(lp);
  lp.SetHeader("$(LINE)");
  lp.BeginDoc();
  for (int i = 0; i < 54; ++i) lp.WriteLine("x");
  lp.EndDoc();
  ASSERT_EQ(device_->Documents().back().pages.size(), 2u);
  EXPECT_EQ(Page(0).texts.front().text, "0");
  EXPECT_EQ(Page(0).texts.size(), 1u + 53u);
  EXPECT_EQ(Page(1).texts.front().text, "52");
}

TEST_F(FrameTest, NothingToDrawStillSetsThePenWidth) {
  RecordingDeviceConfig config = ExampleConfig();
  config.dpi_x = config.dpi_y = 600;
  Install(config);
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  EXPECT_EQ(lp.Canvas().Pen().Width(), 4);
  lp.EndDoc();
  EXPECT_TRUE(Page(0).lines.empty());
  EXPECT_TRUE(Page(0).texts.empty());
}

TEST_F(FrameTest, EmptyHeaderFormatPrintsTheFirstCellAcrossTheTextArea) {
  Install(ExampleConfig());
  TLinePrinter lp(nullptr);
  ShapeExample(lp);
  lp.SetHeader("left|ignored");
  lp.BeginDoc();
  lp.EndDoc();
  ASSERT_EQ(Page(0).texts.size(), 1u);
  EXPECT_EQ(Page(0).texts[0].text, "left");
  EXPECT_EQ(Page(0).texts[0].x, 250);
}

TEST_F(FrameTest, BorderFailureSkipsTheLinesButNotTheRows) {
  Install(ExampleConfig()).FailOn(RecordingDevice::Op::LineTo, 1);
  TLinePrinter lp(nullptr);
  ShapeExample(lp);
  lp.SetFooter("foot");
  lp.BeginDoc();
  lp.EndDoc();
  EXPECT_EQ(Page(0).lines.size(), 1u);
  ASSERT_EQ(Page(0).texts.size(), 1u);
  EXPECT_EQ(Page(0).texts[0].text, "foot");
}

TEST_F(FrameTest, ARowFailureLeavesThePageStartWithTheFormatPutBack) {
  Install(ExampleConfig()).FailOn(RecordingDevice::Op::TextOut, 0, RecordingDevice::FailWith::StdRuntimeError);
  TLinePrinter lp(nullptr);
  ShapeExample(lp);
  lp.SetTableFormat("1|1");
  lp.SetHeaderFormat("2");
  lp.SetHeader("head");
  EXPECT_THROW(lp.BeginDoc(), std::runtime_error);
  EXPECT_EQ(lp.TableFormat(), "1|1");
  Printer().EndDoc();
}

// Text wider than its header columns is cut to them (the first pass of the row) rather
// than printed over itself at the same height.
TEST_F(FrameTest, OverlongHeaderIsCutToItsColumn) {
  Install(ExampleConfig());
  TLinePrinter lp(nullptr);
  ShapeExample(lp);
  lp.SetHeaderFormat("1");
  lp.SetHeader("alpha beta gamma delta");
  lp.SetFooterFormat("1");
  lp.SetFooter("one two three four five");
  lp.BeginDoc();
  lp.EndDoc();
  Strings texts;
  for (const auto& t : Page(0).texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (Strings{"alpha beta ", "one two "}));
}

// A negative offset would put the footer inside the text area, where its line advance
// could start pages without end; the frame takes such an offset as 0.
TEST_F(FrameTest, NegativeBorderOffsetFramesAtTheTextArea) {
  Install(ExampleConfig());
  TLinePrinter lp(nullptr);
  ShapeExample(lp);
  lp.SetBorderOffset(-2.0f);
  lp.SetHeader("head");
  lp.SetFooter("foot");
  lp.BeginDoc();
  for (int i = 0; i < 60; ++i) lp.WriteLine("x");
  lp.EndDoc();
  EXPECT_EQ(device_->Documents().back().pages.size(), 2u);
  EXPECT_EQ(Page(0).lines.front(), (Line{250, 250, 2200, 250, 2}));
  EXPECT_EQ(Page(0).texts[0].y, 200);   // header ends on the top edge
  EXPECT_EQ(Page(0).texts[1].y, 2950);  // footer begins on the bottom edge
}

}  // namespace
