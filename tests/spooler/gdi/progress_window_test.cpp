// The line printer's progress window as a real window of the system: how it sits on
// the screen, that its frame does not resize it, that what its labels say is on the
// screen at once, without a message loop, and that it lays itself out for the DPI it
// is shown at (150 % here). Needs a display (Xvfb under Wine).
//
// The test program carries the program's manifest, so it sees the DPI as kestrin.exe
// does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "UserKeys.h"
#include "WindowProbe.h"
#include "lineprint/LinePrint.h"
#include "lineprint/PrintProg.h"
#include "platform/system/ModulePath.h"
#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/win32/gdi/GdiBackends.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnvironment.h"

namespace {

using window_probe::Spot;

constexpr const char* kCaption = "Print Progress";
// Set in a child process that runs these tests again at the DPI it names.
constexpr const char* kDpiVariable = "KESTRIN_TEST_WINDOW_DPI";
// 150 %.
constexpr int kHighDpi = 144;

class Win32ProgressWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display to show windows on (run under Xvfb)";
    if (const char* dpi = std::getenv(kDpiVariable)) {
      ASSERT_EQ(window_probe::ScreenPixelsPerInch(), std::atoi(dpi)) << "the process was started at another DPI";
      ASSERT_EQ(window_probe::DpiAwareness(), 2) << "the process is not aware of each monitor's DPI";
    }
    InstallWin32FormWindows();
    InstallRecordingDevice();
    printer_.SetShowProgress(true);
    printer_.SetTitle("Quarterly");
  }
  void TearDown() override {
    SetFormWindowFactory(nullptr);
    FreePrinter();
  }

  // The pixels of a label's row on the window laid out at `ppi`, from the label to
  // `right` (design pixels; the inner edge of the bevel that frames every label),
  // against the label's text painted alone at the same place in the form's font at that
  // DPI: equal when the window shows exactly that text, whole.
  static void ExpectLabelShows(window_probe::Window window, int ppi, const TLabel& label, const std::string& text,
                               int right_design = 4 + 277 - 2) {
    SCOPED_TRACE(label.Name() + " \"" + text + "\" at " + std::to_string(ppi) + " dpi");
    const auto scaled = [ppi](int pixels) { return window_probe::Scaled(pixels, ppi); };
    const window_probe::Image shown = window_probe::CaptureClient(window);
    const int left = scaled(label.Left()), top = scaled(label.Top());
    const int right = scaled(right_design), bottom = top + scaled(label.Height());
    ASSERT_LE(right, shown.width) << "the client area is too narrow for the label";
    ASSERT_LE(bottom, shown.height) << "the client area is too low for the label";
    const window_probe::Image expected =
        window_probe::RenderText(shown.width, shown.height, left, top, text, "MS Sans Serif", scaled(11));
    const std::string mask = shown.DarkMask(left, top, right, bottom);
    EXPECT_NE(mask.find('#'), std::string::npos) << "nothing dark where the label is";
    EXPECT_EQ(mask, expected.DarkMask(left, top, right, bottom));
  }

  // Every label of the form as the first page shows it, and the frame around them whole.
  static void ExpectFirstPageShows(window_probe::Window window, int ppi, const TPrintProgressForm& form) {
    ExpectLabelShows(window, ppi, form.lblStatus, "Currently Printing");
    ExpectLabelShows(window, ppi, form.lblTitle, "Quarterly");
    ExpectLabelShows(window, ppi, form.lblPageNumDesc, "Page Number:", form.lblPageNumber.Left());
    ExpectLabelShows(window, ppi, form.lblPageNumber, "1");
    const window_probe::Image shown = window_probe::CaptureClient(window);
    EXPECT_GE(shown.width, window_probe::Scaled(form.Bevel.BoundsRect().Right, ppi)) << "the frame is cut";
    EXPECT_GE(shown.height, window_probe::Scaled(form.Bevel.BoundsRect().Bottom, ppi)) << "the frame is cut";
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
  const int ppi = window_probe::ScreenPixelsPerInch();
  const TPrintProgressForm& form = *printer_.ProgressForm();
  ExpectFirstPageShows(window, ppi, form);

  printer_.SetTitle("Annual");
  printer_.NewPage();
  ExpectLabelShows(window, ppi, form.lblTitle, "Annual");
  ExpectLabelShows(window, ppi, form.lblPageNumber, "2");

  printer_.EndDoc();
  EXPECT_FALSE(window_probe::Exists(window));
  EXPECT_EQ(window_probe::FindByCaption(kCaption), nullptr);
}

// Moved to a monitor of another DPI, the window takes the size the system suggests and
// draws its labels and font for that DPI. (A higher one: Wine goes on drawing the frame
// at the DPI the process started with, and the frame of a lower one would not fit the
// size suggested for it.)
TEST_F(Win32ProgressWindowTest, LaysItselfOutAgainWhenItsDpiChanges) {
  printer_.BeginDoc();
  const window_probe::Window window = window_probe::FindByCaption(kCaption);
  ASSERT_NE(window, nullptr);
  const int ppi = window_probe::ScreenPixelsPerInch();
  const int other = ppi * 3 / 2;
  const window_probe::Rect suggested = window_probe::ChangeDpi(window, ppi, other);
  EXPECT_EQ(window_probe::OuterRect(window), suggested);
  ExpectFirstPageShows(window, other, *printer_.ProgressForm());
  printer_.EndDoc();
}

// The whole window at 150 %, in a process started at that DPI: these tests again, in a
// child process, with the display at 144 dpi (Wine's LogPixels, read when a process
// starts). Wine makes every process aware of each monitor's DPI unless the prefix says
// otherwise (DpiScalingVer) and reads no "PerMonitorV2" from a manifest, so it cannot
// show that the manifest is what makes the program aware; the manifest's tests read
// that setting back.
TEST_F(Win32ProgressWindowTest, ShowsEveryLabelInFullAtOneHundredAndFiftyPercent) {
  if (std::getenv(kDpiVariable)) GTEST_SKIP() << "this is the run at that DPI";
  int exit_code = -1;
  {
    const ScopedUserDword dpi("Control Panel\\Desktop", "LogPixels", kHighDpi);
    ScopedEnvironment environment;
    environment.Set(kDpiVariable, std::to_string(kHighDpi));
    exit_code = RunProgram(ExecutablePath(), {"--gtest_filter=Win32ProgressWindowTest.*"});
  }
  EXPECT_EQ(exit_code, 0) << "the tests failed at " << kHighDpi << " dpi (their output is above)";
}

}  // namespace
