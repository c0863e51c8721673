// The built-in "Print to PDF" printer, read back through poppler-utils.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Printers.h"
#include "platform/print/PdfOutputFile.h"
#include "platform/print/PdfPrintDevice.h"
#include "support/Files.h"
#include "support/QtTestEnvironment.h"
#include "support/Raises.h"

namespace {

using qt_test::Home;

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new qt_test::QtEnvironment);

class PdfPrinter : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(Folder());
    auto device = std::make_unique<PdfPrintDevice>();
    device_ = device.get();
    ReplacePrinterDevice(std::move(device));
    Printer().SetPrinterIndex(Printer().IndexOfPrinter("Print to PDF"));
    Printer().SetTitle("Varnholt");
  }
  void TearDown() override { FreePrinter(); }

  static std::filesystem::path Folder() { return Home() / "PDF"; }

  // Prints `pages` pages; draw(page) fills each.
  std::filesystem::path PrintDocument(int pages, const std::function<void(int)>& draw = [](int) {}) {
    Printer().BeginDoc();
    for (int page = 1; page <= pages; ++page) {
      if (page > 1) Printer().NewPage();
      draw(page);
    }
    Printer().EndDoc();
    return device_->LastPdfPath();
  }

  static std::string Info(const std::filesystem::path& pdf) { return Shell("pdfinfo " + Quoted(pdf)); }

  PdfPrintDevice* device_ = nullptr;
};

TEST_F(PdfPrinter, IsTheLastPrinter) {
  const auto& names = Printer().Printers();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "Print to PDF");
}

struct CapsCase {
  TPrinterOrientation orientation;
  int width, height, page_width, page_height;
};

// A4 at 600 dpi is 595 x 842 points on the paper that Qt writes.
TEST_F(PdfPrinter, ReportsA4At600DpiWithQuarterInchStrips) {
  for (const CapsCase& c : {CapsCase{poPortrait, 4958, 7017, 4658, 6717}, CapsCase{poLandscape, 7017, 4958, 6717, 4658}}) {
    SCOPED_TRACE(c.orientation == poPortrait ? "portrait" : "landscape");
    Printer().SetOrientation(c.orientation);
    HDC dc = Printer().Handle();
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 150);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 150);
    EXPECT_EQ(Printer().PageWidth(), c.page_width);
    EXPECT_EQ(Printer().PageHeight(), c.page_height);
  }
}

TEST_F(PdfPrinter, WritesOneFilePerDocumentNamedAfterTheTitle) {
  Printer().SetCopies(3);  // one file whatever the copy count
  const auto first = PrintDocument(3);
  EXPECT_EQ(first, Folder() / "Varnholt.pdf");
  const std::string info = Info(first);
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Varnholt"), std::string::npos) << info;
  EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;

  Printer().SetOrientation(poLandscape);
  const auto second = PrintDocument(1);
  EXPECT_EQ(second, Folder() / "Varnholt (2).pdf");
  EXPECT_NE(Info(second).find("842 x 595 pts (A4)"), std::string::npos) << Info(second);
  EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"Varnholt (2).pdf", "Varnholt.pdf"}));
  EXPECT_NE(Info(first).find("Pages:           3"), std::string::npos) << "the first file was overwritten";
}

TEST_F(PdfPrinter, KeepsTheFileNameInsideTheFolder) {
  struct Case { std::string title, file; };
  const Case cases[] = {
      {"../../escape", "_.._escape.pdf"},
      {std::string("a\0b/c", 5), "a_b_c.pdf"},
      {"...", "Untitled.pdf"},
      {"", "Untitled (2).pdf"},
      {"  .hidden  ", "hidden.pdf"},
      {"Caf\xe9 \x80", "Caf\xc3\xa9 \xe2\x82\xac.pdf"},  // ANSI bytes become UTF-8
      {std::string(300, 'x'), std::string(200, 'x') + ".pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Printer().SetTitle(c.title);
    EXPECT_EQ(PrintDocument(1), Folder() / c.file);
  }
  EXPECT_EQ(FolderNames(Home()), (std::vector<std::string>{"PDF"}));
}

TEST_F(PdfPrinter, TextLandsWhereItIsAsked) {
  Printer().Canvas().Font().SetName("Courier New");
  Printer().Canvas().Font().SetPixelsPerInch(600);
  Printer().Canvas().Font().SetSize(10);
  SetBkMode(Printer().Canvas().Handle(), TRANSPARENT);
  const int width = Printer().Canvas().TextWidth("Kestrin");
  const auto pdf = PrintDocument(1, [](int) { Printer().Canvas().TextOut(600, 1200, "Kestrin"); });

  // <word xMin="90.000000" yMin="..." xMax="..." yMax="...">Kestrin</word>, in points.
  const std::string bbox = Shell("pdftotext -bbox " + Quoted(pdf) + " -");
  const auto at = bbox.find("<word xMin=\"");
  ASSERT_NE(at, std::string::npos) << bbox;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  ASSERT_EQ(sscanf(bbox.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x_min, &y_min,
                   &x_max, &y_max), 4);
  EXPECT_NE(bbox.find(">Kestrin</word>"), std::string::npos) << bbox;
  const double point = 600.0 / 72;  // device pixels per point
  EXPECT_NEAR(x_min * point, 150 + 600, 2);
  EXPECT_NEAR((x_max - x_min) * point, width, 3);
  // The cell's top: poppler places the box by the font's ascent, as the canvas does.
  TTextMetric metrics;
  GetTextMetrics(Printer().Canvas().Handle(), metrics);
  EXPECT_NEAR(y_min * point, 150 + 1200, 6);
  EXPECT_NEAR(y_max * point, 150 + 1200 + metrics.tmHeight, 6);
}

// "Courier New" 10 point at 300 dpi: 25 pixels a character, as on the system whose
// printouts the line printer reproduces.
TEST_F(PdfPrinter, MeasuresCourierNewWithWholePixelAdvancesInAndOutOfDocuments) {
  TFont& font = Printer().Canvas().Font();
  font.SetName("Courier New");
  font.SetPixelsPerInch(300);
  font.SetSize(10);
  auto check = [] {
    EXPECT_EQ(Printer().Canvas().TextWidth("M"), 25);
    EXPECT_EQ(Printer().Canvas().TextWidth("Hello, World"), 12 * 25);
    TTextMetric metrics;
    ASSERT_TRUE(GetTextMetrics(Printer().Canvas().Handle(), metrics));
    EXPECT_EQ(metrics.tmAscent, 35);
    EXPECT_EQ(metrics.tmDescent, 13);
    EXPECT_EQ(metrics.tmHeight, 48);
    EXPECT_EQ(metrics.tmExternalLeading, 0);
  };
  check();
  PrintDocument(1, [&](int) { check(); });
  // A positive height asks for the whole cell.
  font.SetHeight(48);
  EXPECT_EQ(Printer().Canvas().TextWidth("M"), 25);
}

TEST_F(PdfPrinter, StretchDrawKeepsOneBitPerPixelAndItsColours) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf1bit);
  bitmap.SetSize(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 150; ++x) bitmap.SetBlack(x, y, true);  // left half black
  const auto pdf = PrintDocument(1, [&](int) { Printer().Canvas().StretchDraw(TRect{0, 0, 3000, 2000}, bitmap); });

  const std::string list = Shell("pdfimages -list " + Quoted(pdf));
  std::istringstream lines(list);
  std::string line, header, rule, image;
  std::getline(lines, header), std::getline(lines, rule), std::getline(lines, image);
  std::istringstream fields(image);
  std::string page_no, num, type, width, height, color, comp, bpc, enc;
  fields >> page_no >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
  EXPECT_EQ(width + "x" + height, "300x200") << list;
  EXPECT_EQ(bpc, "1") << list;
  EXPECT_EQ(enc, "ccitt") << list;  // G4 for a picture this plain; lossless, never JPEG

  // Rendered at 6 dpi, one output pixel is 100 device pixels: the drawn rectangle
  // starts 1.5 output pixels into the page (the strip) and is 30 x 20 of them.
  const auto page = RenderGray(pdf, 6);
  ASSERT_GT(page.width, 40);
  EXPECT_LT(page.At(5, 10), 64) << "left half black";
  EXPECT_GT(page.At(25, 10), 192) << "right half white";
  EXPECT_GT(page.At(40, 10), 192) << "beside the picture white";
}

TEST_F(PdfPrinter, LinesAndOpaqueTextDrawBlack) {
  const auto pdf = PrintDocument(1, [](int) {
    Printer().Canvas().Pen().SetWidth(30);
    Printer().Canvas().MoveTo(0, 1000);
    Printer().Canvas().LineTo(3000, 1000);
  });
  const auto page = RenderGray(pdf, 12);
  ASSERT_GT(page.width, 70);
  EXPECT_LT(page.At(33, 23), 128);  // (150 + 1500, 150 + 1000) device pixels
  EXPECT_GT(page.At(33, 30), 192);
  EXPECT_GT(page.At(70, 23), 192);  // past the line's end
}

TEST_F(PdfPrinter, FolderThatCannotBeCreatedFailsBeginDoc) {
  std::ofstream(Folder()) << "a file where the folder should be";
  ASSERT_TRUE(Raises<EPrinter>([] { Printer().BeginDoc(); }, testing::HasSubstr(Folder().string())));
  EXPECT_FALSE(Printer().Printing());
  std::filesystem::remove(Folder());
  EXPECT_EQ(PrintDocument(1), Folder() / "Varnholt.pdf") << "the printer recovers";
}

// A file size limit makes every write past it fail, as a full disk does.
TEST_F(PdfPrinter, WriteFailureFailsEndDocAndLeavesNoFile) {
  TBitmap noise;
  noise.SetPixelFormat(pf1bit);
  noise.SetSize(512, 512);
  unsigned state = 12345;  // a linear congruential generator: noise that does not compress
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) noise.SetBlack(x, y, ((state = state * 1103515245 + 12345) >> 16) & 1);

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &limited);
  const testing::AssertionResult raised = Raises<EPrinter>(
      [&] { PrintDocument(2, [&](int) { Printer().Canvas().StretchDraw(TRect{0, 0, 2048, 2048}, noise); }); },
      testing::HasSubstr("Cannot write the PDF file"));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_TRUE(raised);
  EXPECT_FALSE(Printer().Printing());
  EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{}) << "no temporary or partial file stays";
}

// A new document takes the number after the highest one in use, whatever gaps lie
// below it; a name someone else takes meanwhile moves it on; other titles and names
// that only look alike do not count. An emptied folder starts again at the plain name.
TEST_F(PdfPrinter, NumbersDocumentsAfterTheHighestNumberInUse) {
  std::filesystem::create_directories(Folder());
  const std::vector<std::string> others = {"Varnholt (4).pdf", "Varnholt (07).pdf", "Varnholt (x).pdf",
                                           "Other (9).pdf",    "Varnholt (9).pdf.bak", "Varnholt (12)"};
  for (const std::string& name : others) std::ofstream(Folder() / name) << "kept";
  EXPECT_EQ(PrintDocument(1), Folder() / "Varnholt (5).pdf");
  std::ofstream(Folder() / "Varnholt (6).pdf") << "taken by another process";
  EXPECT_EQ(PrintDocument(1), Folder() / "Varnholt (7).pdf");
  EXPECT_EQ(PrintDocument(1), Folder() / "Varnholt (8).pdf");
  for (const std::string& name : others) EXPECT_EQ(std::filesystem::file_size(Folder() / name), 4u) << name;
  EXPECT_EQ(std::filesystem::file_size(Folder() / "Varnholt (6).pdf"), 24u);

  std::filesystem::remove_all(Folder());
  EXPECT_EQ(PrintDocument(1), Folder() / "Varnholt.pdf");
}

// While a document is written nothing of it shows in the folder, so a killed process
// leaves nothing behind. Hidden temporary files that earlier runs left go when the
// folder is read for a number, unless they are another user's, a link, still open,
// or only look alike.
TEST_F(PdfPrinter, LeavesNoTemporaryFileAndClearsThoseOfEarlierRuns) {
  std::filesystem::create_directories(Folder());
  Printer().BeginDoc();
  EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{}) << "the document is an unnamed file";
  Printer().EndDoc();
  std::filesystem::remove_all(Folder());

  std::filesystem::create_directories(Folder());
  const auto plant = [](const std::string& name) { std::ofstream(Folder() / name) << "stale"; };
  plant(".kestrin-AbC123.part");
  plant(".kestrin-held00.part");
  const int holder = open((Folder() / ".kestrin-held00.part").c_str(), O_RDONLY | O_CLOEXEC);
  std::filesystem::create_symlink(Folder() / ".kestrin-AbC123.part", Folder() / ".kestrin-link00.part");
  plant(".kestrin-1234567.part");
  plant("kestrin-AbC123.part");
  std::vector<std::string> kept = {".kestrin-1234567.part", ".kestrin-held00.part", ".kestrin-link00.part",
                                   "Varnholt.pdf", "kestrin-AbC123.part"};
  if (geteuid() == 0) {
    plant(".kestrin-other0.part");
    ASSERT_EQ(chown((Folder() / ".kestrin-other0.part").c_str(), 65534, 65534), 0);
    kept.push_back(".kestrin-other0.part");
  }
  EXPECT_EQ(PrintDocument(1), Folder() / "Varnholt.pdf");
  close(holder);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(FolderNames(Folder()), kept);
}

TEST(PdfFileStem, CutsLongTitlesOnCharacterBoundaries) {
  const std::string title = std::string(199, 'x') + "\xe9\xe9";  // two e acute in the ANSI page
  const std::string stem = PdfFileStem(title);
  EXPECT_LE(stem.size(), 200u);
  EXPECT_EQ(stem, std::string(199, 'x'));
}

TEST(PdfFileStem, MakesTitlesSafeFileNames) {
  const struct {
    const char* title;
    const char* stem;
  } cases[] = {
      {"Report", "Report"},
      {"a/b\x01" "c", "a_b_c"},
      {"  ..hidden  ", "hidden"},
      {". . x", ". x"},  // only the dots that lead, between blanks
      {"\xa0 title \xa0", "title"},  // no-break spaces are blanks too
      {"caf\xe9", "caf\xc3\xa9"},
      {"...", "Untitled"},
      {"", "Untitled"},
  };
  for (const auto& c : cases) EXPECT_EQ(PdfFileStem(c.title), c.stem) << c.title;
}

}  // namespace
