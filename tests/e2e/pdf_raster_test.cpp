// Raster jobs through the real kestrin binary onto the built-in "Print to PDF"
// printer (the default when no CUPS scheduler answers), read back with poppler-utils.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/MulDiv.h"
#include "support/Files.h"
#include "support/Installation.h"
#include "support/PdfReadback.h"
#include "support/RasterReference.h"
#include "support/TextLikeMarks.h"

namespace {

namespace fs = std::filesystem;

// "Print to PDF" in landscape: A4 at 600 dpi less the 150-pixel strips.
constexpr int kPageWidth = 6717, kPageHeight = 4658, kStrip = 150;

using Picture = std::function<bool(int x, int y)>;  // true: black

// Where a w x h page lands on the landscape page, in device pixels of the printable
// area: fitted into the page less 40 pixels a side, proportions kept, centred.
struct Placement { int left, top, right, bottom; };
Placement Fitted(int w, int h) {
  const int area_w = kPageWidth - 80, area_h = kPageHeight - 80;
  int dw = area_w, dh = area_h;
  if (double(area_w) / area_h >= double(w) / h)
    dw = MulDiv(area_h, w, h);
  else
    dh = MulDiv(area_w, h, w);
  return {(kPageWidth - dw) / 2, (kPageHeight - dh) / 2, (kPageWidth + dw) / 2, (kPageHeight + dh) / 2};
}

class PdfRasterEndToEnd : public testing::Test {
 protected:
  void AddJob(const std::string& name, const std::string& bytes) { WriteFile(sandbox_.Spool() / name, bytes); }

  // Without QT_QPA_PLATFORM: with no display the program picks its platform itself.
  int RunQueue() { return sandbox_.Run({"x"}, {sandbox_.NoCupsServer(), {"QT_QPA_PLATFORM", ""}}); }

  fs::path Pdf(const std::string& name) const { return sandbox_.PdfFolder() / name; }

  Installation sandbox_;
};

// Device pixels of the printable area to pixels of a rendering at 60 dpi.
int At60(int device) { return (kStrip + device) / 10; }

TEST_F(PdfRasterEndToEnd, EachJobIsOnePdfWithOneFittedOneBitImagePerPage) {
  // Page 1 wider than the area's proportion is tall; black top-left quadrant shows
  // that it is neither turned nor mirrored. Page 2 is narrow and all black.
  const Picture quadrant = [](int x, int y) { return x < 200 && y < 150; };
  AddJob("job.ras", RasterPage(400, 300, quadrant) + RasterPage(100, 300, [](int, int) { return true; }));
  ASSERT_EQ(RunQueue(), 0);

  ASSERT_EQ(FolderNames(sandbox_.PdfFolder()), std::vector<std::string>{"Varnholt.pdf"});
  const fs::path pdf = Pdf("Varnholt.pdf");
  const std::string info = Shell("pdfinfo " + Quoted(pdf));
  EXPECT_NE(info.find("Title:           Varnholt"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;

  const std::string images = Shell("pdfimages -list " + Quoted(pdf));
  for (const char* row : {"1     0 image     400   300  gray    1   1  ccitt", "2     1 image     100   300  gray    1   1  ccitt"})
    EXPECT_NE(images.find(row), std::string::npos) << images;
  EXPECT_FALSE(fs::exists(sandbox_.Spool() / "job.ras"));

  const Placement first = Fitted(400, 300);
  const auto page1 = RenderGray(pdf, 60, 1);
  ASSERT_GT(page1.width, At60(first.right));
  const int mid_y = At60((first.top + first.bottom) / 2);
  EXPECT_LT(page1.At(At60(first.left) + 3, At60(first.top) + 3), 64) << "top-left quadrant black";
  EXPECT_GT(page1.At(At60(first.right) - 3, At60(first.bottom) - 3), 192) << "bottom-right quadrant white";
  EXPECT_GT(page1.At(At60(first.left) - 3, mid_y), 192) << "left of the picture white";

  const Placement second = Fitted(100, 300);
  const auto page2 = RenderGray(pdf, 60, 2);
  ASSERT_GT(page2.width, At60(second.right));
  const int middle = At60((second.top + second.bottom) / 2);
  EXPECT_LT(page2.At(At60(second.left) + 2, middle), 64);
  EXPECT_LT(page2.At(At60(second.right) - 2, middle), 64);
  EXPECT_GT(page2.At(At60(second.left) - 2, middle), 192);
  EXPECT_GT(page2.At(At60(second.right) + 2, middle), 192);
  EXPECT_LT(page2.At(At60(second.left) + 2, At60(second.top) + 2), 64);
  EXPECT_GT(page2.At(At60(second.left) + 2, At60(second.top) - 2), 192);
}

TEST_F(PdfRasterEndToEnd, EmptyJobGivesOneEmptyPageAndEveryJobItsOwnFile) {
  AddJob("a.ras", "");
  AddJob("b.ras", "");
  ASSERT_EQ(RunQueue(), 0);
  ASSERT_EQ(FolderNames(sandbox_.PdfFolder()), (std::vector<std::string>{"Varnholt (2).pdf", "Varnholt.pdf"}));
  for (const char* name : {"Varnholt.pdf", "Varnholt (2).pdf"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(Shell("pdfinfo " + Quoted(Pdf(name))).find("Pages:           1"), std::string::npos);
    EXPECT_EQ(Shell("pdfimages -list " + Quoted(Pdf(name)) + " | tail -n +3"), "");
  }
}

TEST_F(PdfRasterEndToEnd, StoredPagesAreTheJobsPixelsUnderEitherFilter) {
  // Marks like letters pack smaller as G4, noise as Flate; both must come back exact.
  const Picture rings = TextLikeMark;
  std::mt19937 random(3);
  std::vector<bool> noise(333 * 250);
  for (auto&& pixel : noise) pixel = random() & 1;
  const Picture noisy = [&noise](int x, int y) { return noise[static_cast<std::size_t>(y) * 333 + x]; };
  AddJob("job.ras", RasterPage(801, 600, rings) + RasterPage(333, 250, noisy));
  ASSERT_EQ(RunQueue(), 0);

  const fs::path pdf = Pdf("Varnholt.pdf");
  EXPECT_EQ(ImageEncodings(pdf), (std::vector<std::string>{"ccitt", "image"}));
  const std::vector<BitImage> images = ExtractBitImages(pdf, sandbox_.Root() / "images");
  ASSERT_EQ(images.size(), 2u);
  const struct {
    int width, height;
    const Picture& black;
  } pages[] = {{801, 600, rings}, {333, 250, noisy}};
  for (std::size_t page = 0; page < 2; ++page) {
    SCOPED_TRACE(page + 1);
    ASSERT_EQ(images[page].width, pages[page].width);
    ASSERT_EQ(images[page].height, pages[page].height);
    for (int y = 0; y < pages[page].height; ++y)
      for (int x = 0; x < pages[page].width; ++x)
        if (images[page].At(x, y) != pages[page].black(x, y)) FAIL() << "first wrong pixel at " << x << ", " << y;
  }
}

}  // namespace
