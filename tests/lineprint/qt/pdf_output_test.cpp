// Line printer output through the built-in "Print to PDF" printer, read back with
// pdftotext -bbox: text lands where the component says, and the page frame (borders,
// header, footer) comes out on every page.
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "QtLinePrintEnvironment.h"
#include "lineprint/LinePrint.h"
#include "platform/Printers.h"

namespace {

// gtest owns the environment once added and runs its SetUp before any test in this binary, so the
// offscreen application, private HOME and progress windows exist before Printer() is first used.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtLinePrintEnvironment);

// One word box from pdftotext -bbox, in PDF points measured from the page's top-left corner,
// tagged with its 1-based page.
struct Word {
  int page;
  double x_min, y_min, x_max, y_max;
  std::string text;
};

// One regex matches either a page tag or a word element, in document order; each page tag bumps
// the counter, so a word after the second "<page " gets page 2. Word text is taken as written
// between the tags, with no entity decoding.
std::vector<Word> WordsOf(const std::filesystem::path& pdf) {
  const std::string html = Shell("pdftotext -bbox '" + pdf.string() + "' -");
  std::vector<Word> words;
  int page = 0;
  const std::regex token(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(html.begin(), html.end(), token), end; it != end; ++it) {
    const std::smatch& m = *it;
    // rfind at position 0 is a starts-with test that tells a page tag from a word.
    if (m[0].str().rfind("<page", 0) == 0) {
      ++page;
      continue;
    }
    words.push_back(Word{page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

// Returns the first exact match on the page, or nullptr; callers ASSERT on it before
// dereferencing.
const Word* Find(const std::vector<Word>& words, const std::string& text, int page = 1) {
  for (const Word& w : words)
    if (w.text == text && w.page == page) return &w;
  return nullptr;
}

// The word text on the same line as word, to its right.
const Word* FindRightOf(const std::vector<Word>& words, const std::string& text, const Word& word) {
  // Same line means y_min within one point; to the right means starting past the reference word's
  // right edge, so the reference word itself never matches.
  for (const Word& w : words)
    if (w.text == text && w.page == word.page && std::abs(w.y_min - word.y_min) < 1 && w.x_min > word.x_max) return &w;
  return nullptr;
}

class PdfOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreePrinter();
    Printer().SetPrinterIndex(Printer().IndexOfPrinter("Print to PDF"));
    // Only LOGPIXELSX is read; PointsY scales with it too.
    dpi_ = GetDeviceCaps(Printer().Handle(), LOGPIXELSX);
    strip_x_ = GetDeviceCaps(Printer().Handle(), PHYSICALOFFSETX);
    strip_y_ = GetDeviceCaps(Printer().Handle(), PHYSICALOFFSETY);
  }
  void TearDown() override { FreePrinter(); }

  std::filesystem::path Pdf(const std::string& title) const {
    return QtLinePrintEnvironment::Home() / "PDF" / (title + ".pdf");
  }
  // Canvas device units to PDF points from the paper's corner.
  double PointsX(int x) const { return (x + strip_x_) * 72.0 / dpi_; }
  // Adds the unprintable strip, because canvas coordinates start at the printable corner, then
  // scales to 72 points per inch: at 300 dpi with no strip, x = 300 gives 72 points.
  double PointsY(int y) const { return (y + strip_y_) * 72.0 / dpi_; }

  int dpi_ = 0, strip_x_ = 0, strip_y_ = 0;
};

TEST_F(PdfOutputTest, TextLandsWhereTheComponentPutsIt) {
  TLinePrinter lp(nullptr);
  lp.SetTitle("Lines");
  lp.SetMarginLeft(1.0f);
  lp.SetMarginTop(1.0f);
  lp.BeginDoc();
  // Taken before WriteLine, this is where the line will be drawn; TopOffset turns it into canvas
  // coordinates.
  const int first_y = lp.TopOffset() + lp.CurrentY();
  lp.WriteLine("Alpha");
  const int second_y = lp.TopOffset() + lp.CurrentY();
  lp.SetAlignment(taRightJustify);
  lp.WriteLine("Omega");
  // A right-justified line starts at the text area's right edge minus its own measured width.
  const int right_x = lp.LeftOffset() + lp.PrintableWidth() - lp.Canvas().TextWidth("Omega");
  lp.EndDoc();

  const auto words = WordsOf(Pdf("Lines"));
  const Word* alpha = Find(words, "Alpha");
  const Word* omega = Find(words, "Omega");
  ASSERT_NE(alpha, nullptr);
  ASSERT_NE(omega, nullptr);
  EXPECT_NEAR(alpha->x_min, 72.0, 1.0);  // one inch from the paper's edge
  EXPECT_NEAR(alpha->x_min, PointsX(lp.LeftOffset()), 1.0);
  EXPECT_NEAR(alpha->y_min, PointsY(first_y), 2.5);
  EXPECT_NEAR(omega->y_min, PointsY(second_y), 2.5);
  EXPECT_NEAR(omega->x_min, PointsX(right_x), 1.0);
  EXPECT_NEAR(omega->x_max, PointsX(lp.LeftOffset() + lp.PrintableWidth()), 1.0);
}

TEST_F(PdfOutputTest, FrameOnEveryPage) {
  TLinePrinter lp(nullptr);
  lp.SetTitle("Framed");
  lp.SetMarginLeft(1.0f);
  lp.SetMarginTop(1.0f);
  lp.SetMarginRight(1.0f);
  lp.SetMarginBottom(1.0f);
  lp.SetBorderOffset(0.1f);
  lp.SetPageBorders({pbTop, pbBottom, pbLeft, pbRight});
  lp.SetHeaderFormat("<2|^|>2");
  lp.SetHeader("$(TITLE)|Page $(PAGE)|Right");
  lp.SetFooter("Footer $(PAGE)");
  lp.BeginDoc();
  lp.WriteLine("Body");
  // Two page breaks make three pages, and the loop below checks the frame on each one.
  lp.NewPage();
  lp.NewPage();
  const int left = lp.LeftOffset(), top = lp.TopOffset(), width = lp.PrintableWidth();
  const int height = lp.PrintableHeight(), offset = lp.VertToDevice(0.1f), line = lp.LineHeight();
  const int centre_width = width - 2 * lp.HorzToDevice(2.0f) - 60;
  lp.EndDoc();

  const auto words = WordsOf(Pdf("Framed"));
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const Word* title = Find(words, "Framed", page);
    const Word* right = Find(words, "Right", page);
    const Word* footer = Find(words, "Footer", page);
    ASSERT_TRUE(title && right && footer);
    EXPECT_NEAR(title->x_min, PointsX(left), 1.0);
    // The header's top sits one line height above the border offset, which lies above the text
    // area.
    EXPECT_NEAR(title->y_min, PointsY(top - offset - line), 2.5);
    EXPECT_NEAR(right->x_max, PointsX(left + width), 1.0);
    // "Page N" centred in the middle column.
    const Word* page_word = Find(words, "Page", page);
    ASSERT_NE(page_word, nullptr);
    const Word* number = FindRightOf(words, std::to_string(page), *page_word);
    ASSERT_NE(number, nullptr);
    EXPECT_NE(FindRightOf(words, std::to_string(page), *footer), nullptr);
    const double middle = PointsX(left + lp.HorzToDevice(2.0f) + 30 + centre_width / 2);
    // The midpoint of "Page" and its number must land within two points of the column centre.
    EXPECT_NEAR((page_word->x_min + number->x_max) / 2, middle, 2.0);
    EXPECT_NEAR(footer->x_min, PointsX(left), 1.0);
    // The footer starts one border offset below the bottom of the text area.
    EXPECT_NEAR(footer->y_min, PointsY(top + height + offset), 2.5);
  }
  EXPECT_NE(Find(words, "Body", 1), nullptr);

  // The top border: a dark row across the page 0.1 inch above the text area.
  const GrayPage image = RenderGray(Pdf("Framed"), 150);
  ASSERT_GT(image.width, 0);
  // At a 150 dpi render, device units map to pixels as (units + strip) × 150 / dpi_.
  const int border_y = static_cast<int>(std::lround((top - offset + strip_y_) * 150.0 / dpi_));
  const int mid_x = static_cast<int>(std::lround((left + width / 2 + strip_x_) * 150.0 / dpi_));
  // Returns the minimum grey at column mid_x over the rows y0 through y1, inclusive.
  auto darkest = [&](int y0, int y1) {
    int value = 255;
    for (int y = y0; y <= y1; ++y) value = std::min(value, image.At(mid_x, y));
    return value;
  };
  // A dark row within one pixel of the border, with near-white rows five to eight pixels below,
  // shows a thin line rather than a filled band.
  EXPECT_LT(darkest(border_y - 1, border_y + 1), 128);
  EXPECT_GT(darkest(border_y + 5, border_y + 8), 200);
}

}  // namespace
