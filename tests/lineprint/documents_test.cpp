// Documents, pages, line advance, line spacing and the progress window of TLinePrinter.
#include <string>
#include <vector>

#include "LinePrinterFixture.h"
#include "lineprint/PrintProg.h"
#include "platform/testing/RecordingForms.h"
#include "support/Raises.h"

namespace {

// Adds two things to the shared fixture: a page sized so that line breaks fall on known counts,
// and a log of every event the printer fires.
class DocumentTest : public LinePrinterTest {
 protected:
  // A page whose text area holds exactly 30 line heights of 94.
  RecordingDevice& InstallThirtyLinePage() {
    // The printable height is 2820, with 75-pixel strips. A zero external leading makes the line
    // height equal tmHeight, so one line is 94 and 30 of them fill the area.
    RecordingDeviceConfig config = PageConfig(300, 30 * 94);
    config.metrics.tmHeight = 94;
    config.metrics.tmExternalLeading = 0;
    return Install(config);
  }

  // Records every event of lp into events_.
  void Watch(TLinePrinter& lp) {
    // Each handler only appends its name to events_. A test that sets one of these handlers again
    // afterwards replaces the logging handler. A test that calls Watch after BeginDoc sees only
    // the later events.
    lp.SetOnBeginDoc([this](TObject*) { events_.push_back("BeginDoc"); });
    lp.SetOnEndDoc([this](TObject*) { events_.push_back("EndDoc"); });
    lp.SetOnNewPage([this](TObject*) { events_.push_back("NewPage"); });
    lp.SetOnNewLine([this](TObject*) { events_.push_back("NewLine"); });
    lp.SetOnAbortDoc([this](TObject*) { events_.push_back("AbortDoc"); });
  }

  // This log is kept in firing order. Tests clear it between phases so that each expectation
  // covers one step.
  std::vector<std::string> events_;
};

using Events = std::vector<std::string>;

// After 28 advances, CurrentY is 28 * 94 = 2632. The next line would start at 2726 and end at 2726
// + 94 = 2820, which is the area's height. That advance starts page two instead and returns 0, the
// new line number.
TEST_F(DocumentTest, EventsOfADocumentWithAPageBreakInsideNewLine) {
  InstallThirtyLinePage();
  TLinePrinter lp(nullptr);
  Watch(lp);
  TObject* sender = nullptr;
  lp.SetOnNewPage([&](TObject* s) {
    sender = s;
    events_.push_back("NewPage");
  });
  lp.BeginDoc();
  EXPECT_EQ(events_, (Events{"BeginDoc", "NewPage", "NewLine"}));
  // The handler receives the line printer itself as sender, not the underlying printer.
  EXPECT_EQ(sender, &lp);
  EXPECT_EQ(lp.LineHeight(), 94);
  events_.clear();

  for (int i = 1; i <= 28; ++i) EXPECT_EQ(lp.NewLine(), i);
  EXPECT_EQ(lp.CurrentY(), 28 * 94);
  EXPECT_EQ(lp.PageNumber(), 1);
  events_.clear();

  // The 29th advance would put the next line's lower edge exactly on the bottom.
  EXPECT_EQ(lp.NewLine(), 0);
  EXPECT_EQ(events_, (Events{"NewPage", "NewLine", "NewLine"}));
  EXPECT_EQ(lp.CurrentY(), 0);
  EXPECT_EQ(lp.PageNumber(), 2);
  events_.clear();

  // NewPage returns the number of the page it starts and fires NewPage and NewLine, as a page
  // break does. The document then ends with three pages.
  EXPECT_EQ(lp.NewPage(), 3);
  lp.EndDoc();
  EXPECT_EQ(events_, (Events{"NewPage", "NewLine", "EndDoc"}));
  ASSERT_EQ(device_->Documents().size(), 1u);
  EXPECT_EQ(device_->Documents()[0].pages.size(), 3u);
  EXPECT_TRUE(device_->Documents()[0].ended);
}

TEST_F(DocumentTest, APageHoldsTwentyNineLines) {
  InstallThirtyLinePage();
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  for (int i = 0; i < 30; ++i) lp.WriteLine("line " + std::to_string(i + 1));
  lp.EndDoc();
  const auto pages = PagesOfTexts();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 29u);
  EXPECT_EQ(pages[0].back().y, 28 * 94);
  EXPECT_EQ(pages[1][0].text, "line 30");
  EXPECT_EQ(pages[1][0].y, 0);
}

// Title and orientation are read at BeginDoc and reach the recorded document. Printing is true
// only between BeginDoc and EndDoc.
TEST_F(DocumentTest, BeginDocHandsTitleAndOrientationToThePrinter) {
  Install();
  TLinePrinter lp(nullptr);
  lp.SetTitle("Varnholt");
  lp.SetOrientation(poLandscape);
  lp.BeginDoc();
  EXPECT_TRUE(lp.Printing());
  EXPECT_EQ(lp.PageNumber(), 1);
  lp.EndDoc();
  EXPECT_FALSE(lp.Printing());
  EXPECT_EQ(device_->Documents()[0].title, "Varnholt");
  EXPECT_EQ(device_->Documents()[0].orientation, poLandscape);
}

// EndDoc with no open document fails with a fixed message before any handler runs.
TEST_F(DocumentTest, EndDocWithoutADocumentFailsAndSkipsOnEndDoc) {
  Install();
  TLinePrinter lp(nullptr);
  Watch(lp);
  ASSERT_TRUE(Raises<ELinePrinter>([&] { lp.EndDoc(); }, "Unable to finish printing."));
  EXPECT_TRUE(events_.empty());
}

// Watch is called after the first BeginDoc, so events_ holds only what the second call fired.
// OnBeginDoc runs before the check fails, and the first document stays open and is recorded once.
TEST_F(DocumentTest, BeginDocWhilePrintingCallsOnBeginDocThenFails) {
  Install();
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  Watch(lp);
  ASSERT_TRUE(Raises<ELinePrinter>([&] { lp.BeginDoc(); }, "Unable to begin printing."));
  EXPECT_EQ(events_, Events{"BeginDoc"});
  EXPECT_TRUE(lp.Printing());  // the open document goes on
  lp.EndDoc();
  EXPECT_EQ(device_->Documents().size(), 1u);
}

// An exception thrown by the handler keeps its own type and message. The printer document is never
// begun.
TEST_F(DocumentTest, AnExceptionFromOnBeginDocPassesUnchangedAndOpensNothing) {
  Install();
  TLinePrinter lp(nullptr);
  lp.SetOnBeginDoc([](TObject*) { throw EConvertError("handler says no"); });
  ASSERT_TRUE(Raises<EConvertError>([&] { lp.BeginDoc(); }, "handler says no"));
  EXPECT_FALSE(lp.Printing());
  EXPECT_TRUE(device_->Documents().empty());
}

// A default_printer of -1 leaves no usable printer. OnBeginDoc still fires before the failure, but
// no page or line event follows and no progress window is made, even with ShowProgress set.
TEST_F(DocumentTest, NoUsablePrinterFailsBeginDocWithoutPageEventsOrWindow) {
  Install(NoPrinterConfig());
  InstallRecordingFormWindows();
  ClearRecordedWindows();
  TLinePrinter lp(nullptr);
  lp.SetShowProgress(true);
  Watch(lp);
  EXPECT_THROW(lp.BeginDoc(), ELinePrinter);
  EXPECT_EQ(events_, Events{"BeginDoc"});
  EXPECT_TRUE(RecordedWindows().empty());
  EXPECT_EQ(lp.ProgressForm(), nullptr);
}

// A std::runtime_error from the device's NewPage becomes an ELinePrinter with a fixed message. No
// event fires, and CurrentY and LineNumber keep their values.
TEST_F(DocumentTest, PrinterFailuresBecomeFixedMessages) {
  Install();
  TLinePrinter lp(nullptr);
  Watch(lp);
  lp.BeginDoc();
  lp.NewLine();
  const int y = lp.CurrentY();
  events_.clear();

  device_->FailOn(RecordingDevice::Op::NewPage, 0, RecordingDevice::FailWith::StdRuntimeError);
  ASSERT_TRUE(Raises<ELinePrinter>([&] { lp.NewPage(); }, "Unable to print a new page."));
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(lp.CurrentY(), y);
  EXPECT_EQ(lp.LineNumber(), 1);

  // A failing EndDoc on the device also becomes an ELinePrinter.
  device_->FailOn(RecordingDevice::Op::EndDoc);
  EXPECT_THROW(lp.EndDoc(), ELinePrinter);
  EXPECT_TRUE(events_.empty());  // neither OnEndDoc nor OnAbortDoc
}

// The BeginDoc wrapper gives the same message as beginning twice, so the message alone does not
// tell the two causes apart.
TEST_F(DocumentTest, BeginDocFailureOfThePrinterIsWrapped) {
  Install().FailOn(RecordingDevice::Op::BeginDoc);
  TLinePrinter lp(nullptr);
  EXPECT_TRUE(Raises<ELinePrinter>([&] { lp.BeginDoc(); }, "Unable to begin printing."));
}

// Printer failures are wrapped, but an exception from the OnNewPage handler passes through as its
// own type.
TEST_F(DocumentTest, HandlerExceptionsLeavePageOperationsUnwrapped) {
  Install();
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  lp.SetOnNewPage([](TObject*) { throw EConvertError("from the handler"); });
  EXPECT_THROW(lp.NewPage(), EConvertError);
  lp.SetOnNewPage(nullptr);
  lp.EndDoc();
}

// tm_height is the font height the device reports, and line_height is the expected result for that
// spacing.
struct SpacingCase {
  int tm_height;
  TLineSpacing spacing;
  int line_height;
};

class LineSpacingTest : public LinePrinterTest, public ::testing::WithParamInterface<SpacingCase> {};

// The spacing is set after BeginDoc because line height is only computed while printing. An odd
// height shows that fractions are dropped: half of 95 is 47, and 1.5 * 95 gives 142.
TEST_P(LineSpacingTest, LineHeightFollowsTheRule) {
  RecordingDeviceConfig config;
  config.metrics.tmHeight = GetParam().tm_height;
  config.metrics.tmExternalLeading = 0;
  Install(config);
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  lp.SetLineSpacing(GetParam().spacing);
  EXPECT_EQ(lp.LineHeight(), GetParam().line_height);
  lp.EndDoc();
}

INSTANTIATE_TEST_SUITE_P(Spacings, LineSpacingTest,
                         ::testing::Values(SpacingCase{94, lsHalfSpace, 47}, SpacingCase{94, lsSingleSpace, 94},
                                           SpacingCase{94, lsSingleAndAHalf, 141}, SpacingCase{94, lsDoubleSpace, 188},
                                           SpacingCase{95, lsHalfSpace, 47}, SpacingCase{95, lsSingleSpace, 95},
                                           SpacingCase{95, lsSingleAndAHalf, 142}, SpacingCase{95, lsDoubleSpace, 190}));

// The line height is tmHeight plus tmExternalLeading, 40 + 5 = 45.
TEST_F(DocumentTest, ExternalLeadingCountsInTheLineHeight) {
  RecordingDeviceConfig config;
  config.metrics.tmHeight = 40;
  config.metrics.tmExternalLeading = 5;
  Install(config);
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  EXPECT_EQ(lp.LineHeight(), 45);
  lp.EndDoc();
}

// The recording device reports tmHeight 48 whatever the font size, so single spacing stays 48 even
// after the switch to 12 pt. The height sent to the device is negative, 10 pt * 300 / 72 ≈ 42 and
// 12 pt gives 50. After EndDoc, SetLineSpacing no longer changes the stored height.
TEST_F(DocumentTest, SpacingAndFontChangesApplyOnlyWhilePrinting) {
  Install();
  TLinePrinter lp(nullptr);
  lp.SetLineSpacing(lsDoubleSpace);
  EXPECT_EQ(lp.LineHeight(), 0);  // idle: nothing changes
  lp.BeginDoc();
  EXPECT_EQ(lp.LineHeight(), 96);  // tmHeight 48, double
  // The font reaches the printer at the printer's resolution: 10 pt at 300 dpi.
  EXPECT_EQ(device_->SelectedFont().name, "Courier New");
  EXPECT_EQ(device_->SelectedFont().height, -42);
  lp.Font().SetSize(12);
  lp.Canvas().TextWidth("x");  // realises the canvas font
  EXPECT_EQ(device_->SelectedFont().height, -50);
  lp.SetLineSpacing(lsSingleSpace);
  EXPECT_EQ(lp.LineHeight(), 48);
  lp.EndDoc();
  lp.SetLineSpacing(lsHalfSpace);
  EXPECT_EQ(lp.LineHeight(), 48);  // kept between documents
}

// When the metrics call fails, or reports a height of 0, the previous line height of 48 is kept.
TEST_F(DocumentTest, MetricsThatCannotBeHadKeepTheLineHeight) {
  Install();
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  EXPECT_EQ(lp.LineHeight(), 48);
  device_->FailOn(RecordingDevice::Op::TextMetrics);
  lp.SetLineSpacing(lsDoubleSpace);
  EXPECT_EQ(lp.LineHeight(), 48);
  device_->ClearFailures();
  device_->Config().metrics.tmHeight = 0;  // a height that is no height
  lp.SetLineSpacing(lsDoubleSpace);
  EXPECT_EQ(lp.LineHeight(), 48);
  lp.EndDoc();
}

// With no document open, NewLine still returns a line number of 1, but CurrentY stays at 0.
TEST_F(DocumentTest, NewLineBeforeAnyDocumentMovesNothing) {
  Install();
  TLinePrinter lp(nullptr);
  EXPECT_EQ(lp.NewLine(), 1);
  EXPECT_EQ(lp.CurrentY(), 0);
}

// The destructor does not end the document. The test ends it through the global printer so that
// later tests start with no document open.
TEST_F(DocumentTest, DestructorLeavesAnOpenDocumentOpen) {
  Install();
  {
    TLinePrinter lp(nullptr);
    lp.BeginDoc();
  }
  EXPECT_TRUE(Printer().Printing());
  Printer().EndDoc();
}

// ---- progress window ----

class ProgressTest : public LinePrinterTest {
 protected:
  // Every progress test runs on the default device and recorded form windows, starting from an
  // empty window log.
  void SetUp() override {
    Install();
    InstallRecordingFormWindows();
    ClearRecordedWindows();
  }
  // Forms the application still owns are destroyed before the base teardown frees the printer.
  void TearDown() override {
    Application().DestroyForms();
    ClearRecordedWindows();
    LinePrinterTest::TearDown();
  }
};

TEST_F(ProgressTest, NoWindowWithoutShowProgress) {
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  lp.NewPage();
  lp.EndDoc();
  EXPECT_TRUE(RecordedWindows().empty());
  EXPECT_EQ(lp.ProgressForm(), nullptr);
}

// The first log entries show the window is shown before its status reads "Preparing to Print".
// After BeginDoc the status reads "Currently Printing". A new title appears only at the next
// progress update, which NewPage makes and WriteLine does not. EndDoc writes the final status,
// updates, closes, and clears ProgressForm without making a second window.
TEST_F(ProgressTest, WindowLivesFromDocumentStartToItsEnd) {
  TLinePrinter lp(nullptr);
  lp.SetShowProgress(true);
  lp.SetTitle("Report");
  lp.BeginDoc();
  ASSERT_EQ(RecordedWindows().size(), 1u);
  const auto window = RecordedWindows()[0];
  ASSERT_NE(lp.ProgressForm(), nullptr);
  EXPECT_EQ(window->form_name, "PrintProgressForm");
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->shows, 1);
  EXPECT_EQ(lp.ProgressForm()->lblStatus.Caption(), "Currently Printing");
  EXPECT_EQ(lp.ProgressForm()->lblTitle.Caption(), "Report");
  EXPECT_EQ(lp.ProgressForm()->lblPageNumber.Caption(), "1");
  EXPECT_EQ(window->log[0], "Show");
  EXPECT_EQ(window->log[1], "Caption lblStatus=Preparing to Print");

  lp.SetTitle("Renamed");
  lp.WriteLine("text does not touch the window");
  EXPECT_EQ(lp.ProgressForm()->lblTitle.Caption(), "Report");
  lp.NewPage();
  EXPECT_EQ(lp.ProgressForm()->lblTitle.Caption(), "Renamed");
  EXPECT_EQ(lp.ProgressForm()->lblPageNumber.Caption(), "2");

  window->log.clear();
  lp.EndDoc();
  EXPECT_EQ(lp.ProgressForm(), nullptr);
  EXPECT_FALSE(window->alive);
  EXPECT_EQ(window->log, (Events{"Caption lblStatus=Finished Printing", "Update", "Close"}));
  EXPECT_EQ(RecordedWindows().size(), 1u);
}

// An empty status leaves the status caption as it was but still refreshes the title.
TEST_F(ProgressTest, EmptyStatusKeepsTheStatusText) {
  TLinePrinter lp(nullptr);
  lp.SetShowProgress(true);
  lp.BeginDoc();
  lp.SetTitle("Later");
  lp.UpdateProgress("");
  EXPECT_EQ(lp.ProgressForm()->lblStatus.Caption(), "Currently Printing");
  EXPECT_EQ(lp.ProgressForm()->lblTitle.Caption(), "Later");
  lp.EndDoc();
}

// With no document open, an update makes no window. Once ShowProgress is off, an update closes the
// existing window.
TEST_F(ProgressTest, UpdateWithoutADocumentCreatesNothingAndRemovesTheWindow) {
  TLinePrinter lp(nullptr);
  lp.SetShowProgress(true);
  lp.UpdateProgress("Currently Printing");
  EXPECT_TRUE(RecordedWindows().empty());

  lp.BeginDoc();
  lp.SetShowProgress(false);
  lp.UpdateProgress("Currently Printing");
  EXPECT_EQ(lp.ProgressForm(), nullptr);
  EXPECT_FALSE(RecordedWindows()[0]->alive);
  lp.EndDoc();
}

// The window is removed even when the device fails to end the document.
TEST_F(ProgressTest, FailedEndDocStillRemovesTheWindow) {
  TLinePrinter lp(nullptr);
  lp.SetShowProgress(true);
  lp.BeginDoc();
  device_->FailOn(RecordingDevice::Op::EndDoc);
  EXPECT_THROW(lp.EndDoc(), ELinePrinter);
  EXPECT_EQ(lp.ProgressForm(), nullptr);
  EXPECT_FALSE(RecordedWindows()[0]->alive);
}

// The destructor leaves the window open. Application().DestroyForms frees it, and the printer
// document left open is ended directly.
TEST_F(ProgressTest, TheApplicationFreesAWindowLeftBehind) {
  {
    TLinePrinter lp(nullptr);
    lp.SetShowProgress(true);
    lp.BeginDoc();
  }
  EXPECT_TRUE(RecordedWindows()[0]->alive);
  Application().DestroyForms();
  EXPECT_FALSE(RecordedWindows()[0]->alive);
  Printer().EndDoc();
}

// Hit-test codes from HTLEFT to HTBOTTOMRIGHT are answered HTNOWHERE, so the frame cannot be used
// to resize the window. Every other code in the range is returned unchanged.
TEST(ProgressFormTest, SizingFrameHitsAnswerNowhere) {
  TPrintProgressForm form(nullptr);
  for (int code = -2; code <= 25; ++code) {
    const bool sizing = code >= HTLEFT && code <= HTBOTTOMRIGHT;
    EXPECT_EQ(form.WMNCHitTest(code), sizing ? HTNOWHERE : code) << code;
  }
  EXPECT_EQ(form.WMNCHitTest(HTCAPTION), HTCAPTION);
}

// The form's bounds, border style, stay-on-top style and controls are fixed. Bevel is the first of
// its five controls.
TEST(ProgressFormTest, LayoutAsDesigned) {
  TPrintProgressForm form(nullptr);
  const TFormLayout& layout = form.Layout();
  EXPECT_EQ(layout.Caption, "Print Progress");
  EXPECT_EQ(layout.Bounds, (TRect{200, 111, 493, 222}));
  EXPECT_EQ(layout.BorderIcons, 0u);
  EXPECT_EQ(layout.BorderStyle, bsSizeToolWin);
  EXPECT_EQ(layout.FormStyle, fsStayOnTop);
  EXPECT_EQ(layout.Position, poScreenCenter);
  ASSERT_EQ(form.Controls().size(), 5u);
  EXPECT_EQ(form.Controls()[0], &form.Bevel);
  EXPECT_EQ(form.Bevel.BoundsRect(), (TRect{4, 4, 281, 81}));
  EXPECT_EQ(form.lblPageNumber.BoundsRect(), (TRect{92, 56, 164, 69}));
  EXPECT_EQ(form.lblPageNumDesc.Caption(), "Page Number:");
  EXPECT_FALSE(form.Visible());
  form.Show();  // without a window backend the form only keeps its state
  EXPECT_TRUE(form.Visible());
}

}  // namespace
