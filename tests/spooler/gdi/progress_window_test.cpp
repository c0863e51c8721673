// The line printer's progress window as a real window of the system: how it sits on
// the screen, that its frame does not resize it, and that what its labels say is on
// the screen at once, without a message loop. Needs a display (Xvfb under Wine).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "WindowProbe.h"
#include "lineprint/LinePrint.h"
#include "lineprint/PrintProg.h"
#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/win32/gdi/GdiBackends.h"

namespace {

using window_probe::Spot;

constexpr const char* kCaption = "Print Progress";

class Win32ProgressWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display to show windows on (run under Xvfb)";
    InstallWin32FormWindows();
    InstallRecordingDevice();
    printer_.SetShowProgress(true);
    printer_.SetTitle("Quarterly");
  }
  void TearDown() override {
    SetFormWindowFactory(nullptr);
    FreePrinter();
  }

  // The pixels of a label's row on the window, from the label to `right` (design
  // pixels; the inner edge of the bevel that frames every label), against the label's
  // text painted alone at the same place: equal when the window shows exactly that text.
  static void ExpectLabelShows(window_probe::Window window, const TLabel& label, const std::string& text,
                               int right_design = 4 + 277 - 2) {
    SCOPED_TRACE(label.Name() + " \"" + text + "\"");
    const int ppi = window_probe::ScreenPixelsPerInch();
    const auto scaled = [ppi](int pixels) { return pixels * ppi / 96; };
    const window_probe::Image shown = window_probe::CaptureClient(window);
    const int left = scaled(label.Left()), top = scaled(label.Top());
    const int right = scaled(right_design), bottom = top + scaled(label.Height());
    const window_probe::Image expected =
        window_probe::RenderText(shown.width, shown.height, left, top, text, "MS Sans Serif", scaled(11));
    const std::string mask = shown.DarkMask(left, top, right, bottom);
    EXPECT_NE(mask.find('#'), std::string::npos) << "nothing dark where the label is";
    EXPECT_EQ(mask, expected.DarkMask(left, top, right, bottom));
  }

  TLinePrinter printer_{nullptr};
};

TEST_F(Win32ProgressWindowTest, IsAToolWindowOnTopThatItsFrameCannotResize) {
  printer_.BeginDoc();
  const window_probe::Window window = window_probe::FindByCaption(kCaption);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window_probe::Visible(window));
  EXPECT_TRUE(window_probe::StaysOnTop(window));
  EXPECT_TRUE(window_probe::IsToolWindow(window));
  const struct {
    Spot spot;
    int answer;
    const char* where;
  } rows[] = {
      {Spot::Left, HTNOWHERE, "left edge"},         {Spot::Right, HTNOWHERE, "right edge"},
      {Spot::Top, HTNOWHERE, "top edge"},           {Spot::Bottom, HTNOWHERE, "bottom edge"},
      {Spot::TopLeft, HTNOWHERE, "top left"},       {Spot::TopRight, HTNOWHERE, "top right"},
      {Spot::BottomLeft, HTNOWHERE, "bottom left"}, {Spot::BottomRight, HTNOWHERE, "bottom right"},
      {Spot::Caption, HTCAPTION, "caption"},        {Spot::Client, HTCLIENT, "inside"},
  };
  for (const auto& row : rows) EXPECT_EQ(window_probe::HitTest(window, row.spot), row.answer) << row.where;
  printer_.EndDoc();
}

TEST_F(Win32ProgressWindowTest, ShowsStatusTitleAndPageAtOnceAndGoesWithTheDocument) {
  printer_.BeginDoc();
  const window_probe::Window window = window_probe::FindByCaption(kCaption);
  ASSERT_NE(window, nullptr);
  const TPrintProgressForm& form = *printer_.ProgressForm();
  ExpectLabelShows(window, form.lblStatus, "Currently Printing");
  ExpectLabelShows(window, form.lblTitle, "Quarterly");
  ExpectLabelShows(window, form.lblPageNumDesc, "Page Number:", form.lblPageNumber.Left());
  ExpectLabelShows(window, form.lblPageNumber, "1");

  printer_.SetTitle("Annual");
  printer_.NewPage();
  ExpectLabelShows(window, form.lblTitle, "Annual");
  ExpectLabelShows(window, form.lblPageNumber, "2");

  printer_.EndDoc();
  EXPECT_FALSE(window_probe::Exists(window));
  EXPECT_EQ(window_probe::FindByCaption(kCaption), nullptr);
}

}  // namespace
