// The GDI printer device against the system's own printers (under Wine, the CUPS
// scheduler's queues). What reaches the paper is read back by the end-to-end tests of
// the Windows build; these check what the device answers and that documents go through.
#include <gtest/gtest.h>

#include <string>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Printers.h"
#include "platform/win32/gdi/GdiBackends.h"

namespace {

class GdiPrintDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    ReplacePrinterDevice(MakeGdiPrintDevice());
    if (Printer().Printers().empty()) GTEST_SKIP() << "the system lists no printer (is a CUPS scheduler running?)";
    try {
      Printer().PrinterIndex();
    } catch (const EPrinter&) {
      GTEST_SKIP() << "the system has no default printer";
    }
  }
  void TearDown() override { FreePrinter(); }

  static void UseFont(int height) {
    TFont& font = Printer().Canvas().Font();
    font.SetName("Courier New");
    font.SetHeight(height);
  }
  static int Caps(int index) { return GetDeviceCaps(Printer().Handle(), index); }
};

// The caps follow the orientation each time it changes, not the first one asked.
TEST_F(GdiPrintDeviceTest, PageSizesFollowTheOrientation) {
  Printer().SetOrientation(poPortrait);
  const int width = Caps(HORZRES), height = Caps(VERTRES);
  const int paper_width = Caps(PHYSICALWIDTH), paper_height = Caps(PHYSICALHEIGHT);
  ASSERT_GT(width, 0);
  ASSERT_LT(width, height) << "a portrait page is taller than wide";
  EXPECT_GE(paper_width, width);
  EXPECT_GT(Caps(LOGPIXELSX), 0);
  EXPECT_EQ(Caps(LOGPIXELSX), Caps(LOGPIXELSY));

  struct Row {
    TPrinterOrientation orientation;
    int width, height, paper_width, paper_height;
  };
  const Row rows[] = {{poLandscape, height, width, paper_height, paper_width},
                      {poPortrait, width, height, paper_width, paper_height},
                      {poLandscape, height, width, paper_height, paper_width}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.orientation == poLandscape ? "landscape" : "portrait");
    Printer().SetOrientation(row.orientation);
    EXPECT_EQ(Printer().PageWidth(), row.width);
    EXPECT_EQ(Printer().PageHeight(), row.height);
    EXPECT_EQ(Caps(PHYSICALWIDTH), row.paper_width);
    EXPECT_EQ(Caps(PHYSICALHEIGHT), row.paper_height);
  }
}

// The count lives in the 16-bit field of the printer's device settings.
TEST_F(GdiPrintDeviceTest, CopiesAreKeptInSixteenBits) {
  const struct {
    int set, read;
  } rows[] = {{3, 3}, {1, 1}, {65538, 2}};
  for (const auto& row : rows) {
    Printer().SetCopies(row.set);
    EXPECT_EQ(Printer().Copies(), row.read) << "set " << row.set;
  }
}

// Courier New is a fixed-pitch face (Liberation Mono under Wine): every character is
// as wide as any other, whether measured between documents or on a document's own
// context, and a font twice as high is twice as wide.
TEST_F(GdiPrintDeviceTest, TextMeasuresAlikeOnAndOffTheDocument) {
  Printer().SetOrientation(poPortrait);
  UseFont(-50);
  TCanvas& canvas = Printer().Canvas();
  const int m = canvas.TextWidth("M");
  ASSERT_GT(m, 0);
  EXPECT_EQ(canvas.TextWidth("MMMM"), 4 * m);
  EXPECT_EQ(canvas.TextWidth("iiii"), 4 * m) << "Courier New is not mapped to a fixed-pitch face (scripts/wine-prefix.sh maps it)";
  TTextMetric before;
  ASSERT_TRUE(GetTextMetrics(canvas.Handle(), before));
  EXPECT_GE(before.tmHeight, 50);

  Printer().SetTitle("Varnholt");
  Printer().BeginDoc();
  EXPECT_EQ(canvas.TextWidth("Varnholt"), 8 * m) << "on the document's context";
  TTextMetric during;
  ASSERT_TRUE(GetTextMetrics(canvas.Handle(), during));
  EXPECT_EQ(during.tmHeight, before.tmHeight);
  UseFont(-100);
  EXPECT_NEAR(canvas.TextWidth("M"), 2 * m, 1);
  Printer().EndDoc();
  EXPECT_NEAR(canvas.TextWidth("M"), 2 * m, 1) << "between documents again";
}

// A document with text, lines and a one-bit picture on two pages goes through; the
// device then takes the next one.
TEST_F(GdiPrintDeviceTest, DocumentsWithTextLinesAndPicturesGoThrough) {
  TBitmap picture;
  picture.SetPixelFormat(pf1bit);
  picture.SetSize(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) picture.SetBlack(x, y, true);
  for (int document = 0; document < 2; ++document) {
    SCOPED_TRACE(document);
    Printer().SetTitle("Varnholt");
    Printer().BeginDoc();
    TCanvas& canvas = Printer().Canvas();
    UseFont(-40);
    SetBkMode(canvas.Handle(), TRANSPARENT);
    canvas.TextOut(100, 100, "first page");
    canvas.MoveTo(100, 200);
    canvas.LineTo(600, 200);
    canvas.StretchDraw(TRect{100, 300, 740, 620}, picture);
    Printer().NewPage();
    canvas.TextOut(100, 100, "second page");
    Printer().EndDoc();
    EXPECT_FALSE(Printer().Printing());
  }
}

}  // namespace
