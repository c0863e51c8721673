// The same text job printed by the Linux build and by kestrin.exe under Wine onto the
// same cups-pdf queue gives the same lines on the same pages, word for word in the same
// places: both lay the text out in
// Courier New (Liberation Mono, of the same metrics, on both) at an inch from the
// paper's left and top edges, wrap at the text area and break pages when it is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/PdfReadback.h"
#include "support/Installation.h"
#include "support/RasterReference.h"
#include "support/CupsScheduler.h"
#include "WineSandbox.h"

namespace {

using namespace cups_test;

// The printed lines of a page as they look: each band of rows with ink, with the
// columns its ink spans, in pixels of the page rendered at 72 dpi (one per point). The
// text itself cannot be compared: the Linux build embeds its own cut-down font, which
// ghostscript in cups-pdf rewrites without its character map, so pdftotext reads other
// letters from it. Lines in the same places with the same extent on the same pages are
// the same lines, wrapped and broken into pages alike: a character is 6 pt wide, a line
// 11 pt high.
struct Band {
  int top, bottom, left, right;
};
using Page = std::vector<Band>;

Page InkBands(const fs::path& pdf, int page_number) {
  const GrayPage gray = RenderGray(pdf, 72, page_number);
  Page bands;
  bool in_band = false;
  for (int y = 0; y < gray.height; ++y) {
    int left = gray.width, right = -1;
    for (int x = 0; x < gray.width; ++x)
      if (gray.At(x, y) < 160) left = std::min(left, x), right = std::max(right, x);
    if (right < 0) {
      in_band = false;
      continue;
    }
    if (!in_band) bands.push_back(Band{y, y, left, right});
    Band& band = bands.back();
    band.bottom = y;
    band.left = std::min(band.left, left);
    band.right = std::max(band.right, right);
    in_band = true;
  }
  return bands;
}

int PageCount(const fs::path& pdf) {
  std::smatch m;
  const std::string info = Shell("pdfinfo " + Quoted(pdf));
  return std::regex_search(info, m, std::regex(R"(Pages:\s+([0-9]+))")) ? std::stoi(m[1]) : 0;
}

// The cups-pdf output of the one CUPS job that `run` makes.
template <class Run>
fs::path PrintedBy(Run run) {
  const int before = LatestJobId();
  EXPECT_EQ(run(), 0);
  const std::vector<int> jobs = JobsAfter(before);
  if (jobs.size() != 1) {
    ADD_FAILURE() << jobs.size() << " CUPS jobs";
    return {};
  }
  EXPECT_EQ(WaitForJob(jobs[0]).at("job-state"), "completed");
  return CupsPdfOutput(jobs[0]);
}

// Lines longer than the text area, words and blanks, and pages filled to the end.
std::string LongWrappedJob() {
  std::string job;
  for (int i = 0; i < 150; ++i) {
    std::string line = "Line " + std::to_string(i) + ":";
    for (int word = 0; word < i % 37; ++word) line += " word" + std::to_string(word * i % 101);
    job += line + "\r\n";
    if (i % 61 == 60) job += "\f\r\n";
  }
  return job;
}

class WineParity : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (const std::string missing = wine_test::MissingWine(); !missing.empty()) GTEST_SKIP() << missing;
    if (!TestQueuesReady()) GTEST_SKIP() << kNoScheduler;
  }
};

TEST_P(WineParity, SameLinesOnTheSamePagesAsTheLinuxBuild) {
  const std::string name = GetParam();
  const std::string job = name == "long" ? LongWrappedJob() : ReadFile(fs::path(KESTRIN_SOURCE_DIR) / "samples" / name);

  Installation linux_build;
  linux_build.StoreSettings(kA4Queue, 1);
  linux_build.WriteJob("job.txt", std::time(nullptr), job);
  const fs::path on_linux = PrintedBy([&] { return linux_build.Run(); });

  wine_test::WineSandbox windows_build;
  windows_build.StoreSettings(kA4Queue, 1);
  windows_build.AddJob("job.txt", job);
  const fs::path under_wine = PrintedBy([&] { return windows_build.Run(); });
  ASSERT_FALSE(on_linux.empty());
  ASSERT_FALSE(under_wine.empty());

  const int pages = PageCount(on_linux);
  ASSERT_GT(pages, 1);
  ASSERT_EQ(PageCount(under_wine), pages);
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const Page linux_lines = InkBands(on_linux, page), wine_lines = InkBands(under_wine, page);
    ASSERT_EQ(wine_lines.size(), linux_lines.size());
    for (std::size_t line = 0; line < linux_lines.size(); ++line) {
      SCOPED_TRACE("line " + std::to_string(line + 1));
      const Band& l = linux_lines[line];
      const Band& w = wine_lines[line];
      EXPECT_NEAR(w.top, l.top, 2);
      EXPECT_NEAR(w.bottom, l.bottom, 2);
      EXPECT_NEAR(w.left, l.left, 2);
      // Wine's PostScript driver sends the glyphs as pictures whose ink reaches 3 to 4
      // pt further right than the outline's: one character more or less (6 pt) still
      // falls outside.
      EXPECT_GE(w.right - l.right, -1);
      EXPECT_LE(w.right - l.right, 5);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, WineParity, testing::Values("report.txt", "long"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "long" ? std::string("LongWrappedFile")
                                                                    : std::string("SampleReport");
                         });

}  // namespace
