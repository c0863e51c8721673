// Raster jobs through the real kestrin binary onto the built-in "Print to PDF"
// printer (the default when no CUPS scheduler answers), read back with poppler-utils.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../diagnostics/ChildProcess.h"
#include "../diagnostics/TempDir.h"
#include "../platform/qt/PdfReadback.h"
#include "platform/MulDiv.h"

namespace {

namespace fs = std::filesystem;
using qt_test::FolderNames;
using qt_test::Quoted;
using qt_test::RenderGray;
using qt_test::Shell;

// "Print to PDF" in landscape: A4 at 600 dpi less the 150-pixel strips.
constexpr int kPageWidth = 6717, kPageHeight = 4658, kStrip = 150;

using Picture = std::function<bool(int x, int y)>;  // true: black

// One page in the job format: sizes, then the pixels column by column from the
// rightmost, each column top to bottom, most significant bit first.
std::string EncodePage(int width, int height, const Picture& black) {
  std::string bytes{char((width - 1) & 0xFF), char((width - 1) >> 8), char((height - 1) & 0xFF),
                    char((height - 1) >> 8)};
  std::uint8_t byte = 0;
  int bits = 0;
  for (int x = width - 1; x >= 0; --x)
    for (int y = 0; y < height; ++y) {
      byte = static_cast<std::uint8_t>(byte << 1 | (black(x, y) ? 1 : 0));
      if (++bits == 8) bytes += char(byte), byte = 0, bits = 0;
    }
  if (bits) bytes += char(byte << (8 - bits));
  return bytes;
}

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
  PdfRasterEndToEnd() {
    fs::create_directories(root_ / "bin" / "PRINT");
    fs::create_directories(root_ / "runtime");
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    fs::copy_file(KESTRIN_BINARY, root_ / "bin" / "kestrin");
  }

  void AddJob(const std::string& name, const std::string& bytes) { WriteFile(root_ / "bin" / "PRINT" / name, bytes); }

  int RunQueue() {
    const std::string config = (root_ / "config").string(), runtime = (root_ / "runtime").string(),
                      no_cups = (root_ / "no-cups.sock").string();
    return RunProgram((root_ / "bin" / "kestrin").string(), {"x"},
                      {{"HOME", root_.c_str()}, {"XDG_CONFIG_HOME", config.c_str()},
                       {"XDG_CONFIG_DIRS", config.c_str()}, {"XDG_RUNTIME_DIR", runtime.c_str()},
                       {"CUPS_SERVER", no_cups.c_str()}, {"LC_ALL", "C"}, {"DISPLAY", nullptr},
                       {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", nullptr}});
  }

  fs::path Pdf(const std::string& name) const { return root_ / "PDF" / name; }

  TempDir dir_;
  const fs::path root_ = dir_.Path();
};

// Device pixels of the printable area to pixels of a rendering at 60 dpi.
int At60(int device) { return (kStrip + device) / 10; }

TEST_F(PdfRasterEndToEnd, EachJobIsOnePdfWithOneFittedOneBitImagePerPage) {
  // Page 1 wider than the area's proportion is tall; black top-left quadrant shows
  // that it is neither turned nor mirrored. Page 2 is narrow and all black.
  const Picture quadrant = [](int x, int y) { return x < 200 && y < 150; };
  AddJob("job.ras", EncodePage(400, 300, quadrant) + EncodePage(100, 300, [](int, int) { return true; }));
  ASSERT_EQ(RunQueue(), 0);

  ASSERT_EQ(FolderNames(root_ / "PDF"), std::vector<std::string>{"Varnholt.pdf"});
  const fs::path pdf = Pdf("Varnholt.pdf");
  const std::string info = Shell("pdfinfo " + Quoted(pdf));
  EXPECT_NE(info.find("Title:           Varnholt"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;

  const std::string images = Shell("pdfimages -list " + Quoted(pdf));
  for (const char* row : {"1     0 image     400   300  gray    1   1  image", "2     1 image     100   300  gray    1   1  image"})
    EXPECT_NE(images.find(row), std::string::npos) << images;
  EXPECT_FALSE(fs::exists(root_ / "bin" / "PRINT" / "job.ras"));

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
  ASSERT_EQ(FolderNames(root_ / "PDF"), (std::vector<std::string>{"Varnholt (2).pdf", "Varnholt.pdf"}));
  for (const char* name : {"Varnholt.pdf", "Varnholt (2).pdf"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(Shell("pdfinfo " + Quoted(Pdf(name))).find("Pages:           1"), std::string::npos);
    EXPECT_EQ(Shell("pdfimages -list " + Quoted(Pdf(name)) + " | tail -n +3"), "");
  }
}

}  // namespace
