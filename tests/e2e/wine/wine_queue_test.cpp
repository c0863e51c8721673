// Queue runs of the cross-built kestrin.exe under Wine, printing through Wine's GDI
// onto the CUPS scheduler's cups-pdf queues, and what cups-pdf made of each job:
// title, pages, paper, where the first line sits, where the picture was fitted.
#include <gtest/gtest.h>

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
using wine_test::WineSandbox;

constexpr const char* kLetterPage = "612 x 792 pts (letter)";
constexpr const char* kA4Page = "595 x 842 pts (A4)";

class WineQueueEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = wine_test::MissingWine(); !missing.empty()) GTEST_SKIP() << missing;
    if (!TestQueuesReady()) GTEST_SKIP() << kNoScheduler;
    sandbox_ = std::make_unique<WineSandbox>();
  }

  // Runs the queue; expects it to succeed and returns the CUPS jobs it made, each
  // once CUPS is done with it.
  std::vector<JobAttributes> RunQueue() {
    const int before = LatestJobId();
    EXPECT_EQ(sandbox_->Run(), 0) << sandbox_->Log();
    std::vector<JobAttributes> jobs;
    for (int id : JobsAfter(before)) jobs.push_back(WaitForJob(id));
    return jobs;
  }

  static fs::path Output(const JobAttributes& job) {
    EXPECT_EQ(job.at("job-state"), "completed");
    const fs::path pdf = CupsPdfOutput(std::stoi(job.at("job-id")));
    EXPECT_FALSE(pdf.empty()) << "no cups-pdf output for job " << job.at("job-id") << " in " << CupsPdfOutputFolder().string();
    return pdf;
  }

  std::unique_ptr<WineSandbox> sandbox_;
};

// One run, two jobs, oldest first: a two-page text job in portrait and a one-page
// raster job in landscape, each one CUPS job on the stored queue with the stored copy
// count, titled "Varnholt".
TEST_F(WineQueueEndToEnd, TextAndRasterJobsReachTheStoredQueueWithTheirTitleCopiesAndPages) {
  sandbox_->StoreSettings("KestrinLetter", 2);
  sandbox_->AddJob("a-report.txt", "first page\r\n\f\r\nsecond page\r\n");
  // A picture four times as wide as it is high, all black.
  sandbox_->AddJob("b-picture.ras", RasterJob(1, 400, 100, [](int, int) { return true; }));
  const std::vector<JobAttributes> jobs = RunQueue();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(sandbox_->Waiting().empty());

  const int document_pages[] = {2, 1};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "text job" : "raster job");
    EXPECT_EQ(QueueOf(jobs[i]), kLetterQueue);
    EXPECT_EQ(jobs[i].at("job-name"), "Varnholt");
    EXPECT_EQ(jobs[i].at("copies"), "2");
    const fs::path pdf = Output(jobs[i]);
    EXPECT_EQ(PdfInfo(pdf, "Title"), "Varnholt");
    EXPECT_EQ(PdfInfo(pdf, "Page size"), kLetterPage);
    // cups-pdf makes the copies itself or leaves them to the job's count.
    const int pages = std::stoi("0" + PdfInfo(pdf, "Pages"));
    EXPECT_TRUE(pages == document_pages[i] || pages == 2 * document_pages[i]) << pages << " pages";
  }

  // The text reads across the portrait sheet, its first line one inch (72 pt) from the
  // left and top edges of the paper, "second page" alone on the second page.
  const fs::path text = Output(jobs[0]);
  const PixelBox first = DarkBox(text, 1, 72);
  EXPECT_GT(first.width, 4 * first.height) << first.width << " x " << first.height;
  const std::string boxes = Shell("pdftotext -bbox -f 1 -l 1 " + Quoted(text) + " -");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(boxes, m, std::regex(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>first<)re")))
      << boxes;
  EXPECT_NEAR(std::stod(m[1]), 72.0, 1.0);
  EXPECT_NEAR(std::stod(m[2]), 72.0, 3.0);
  EXPECT_EQ(Shell("pdftotext -f 2 -l 2 " + Quoted(text) + " - | tr -d '\\f\\n'"), "second page");

  // The raster page is the Letter sheet turned a quarter (shown 792 x 612 pt): the wide
  // picture fills its width less 40 device pixels (at Wine's 300 dpi: 9.6 pt) at each
  // end and is centred down the page: 3220 x 805 device pixels, 772.8 x 193.2 pt.
  const fs::path raster = Output(jobs[1]);
  EXPECT_EQ(PdfInfo(raster, "Page rot"), "90");
  const GrayPage sheet = RenderGray(raster, 72, 1);
  EXPECT_EQ(sheet.width, 792);
  EXPECT_EQ(sheet.height, 612);
  const PixelBox picture = DarkBox(raster, 1, 72);
  EXPECT_NEAR(picture.width, 772.8, 2.0);
  EXPECT_NEAR(picture.height, 193.2, 2.0);
  EXPECT_NEAR(picture.left, 9.6, 2.0);
  EXPECT_NEAR(picture.top + picture.height / 2.0, 612 / 2.0, 2.0);
}

// The stored name selects its queue in any letter case; a name no longer installed, or
// none at all, leaves the system's default, and the stored copies still apply.
TEST_F(WineQueueEndToEnd, StoredPrinterSelectsItsQueueElseTheDefaultWithTheStoredCopies) {
  if (DefaultQueue() != kA4Queue) GTEST_SKIP() << "the default queue is " << DefaultQueue() << ", not " << kA4Queue;
  const struct {
    const char* stored;
    int copies;
    const char* queue;
    const char* page;
  } rows[] = {
      {"kestrinletter", 1, kLetterQueue, kLetterPage},
      {"KestrinNoLongerInstalled", 3, kA4Queue, kA4Page},
      {"", 2, kA4Queue, kA4Page},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("stored \"") + row.stored + "\"");
    sandbox_->StoreSettings(row.stored, row.copies);
    sandbox_->AddJob("note.txt", "Hello\r\n");
    const std::vector<JobAttributes> jobs = RunQueue();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(QueueOf(jobs[0]), row.queue);
    EXPECT_EQ(jobs[0].at("copies"), std::to_string(row.copies));
    EXPECT_EQ(PdfInfo(Output(jobs[0]), "Page size"), row.page);
    EXPECT_TRUE(sandbox_->Waiting().empty());
  }
}

// Without any printer (no scheduler answers Wine) the run fails as on Linux: the job
// is deleted, the failure logged, the exit code 1, and nothing printed.
TEST_F(WineQueueEndToEnd, WithoutAnyPrinterTheRunFailsCleanly) {
  sandbox_->StoreNoSettings();
  sandbox_->AddJob("note.txt", "Hello\r\n");
  const int before = LatestJobId();
  const std::string nowhere = (sandbox_->Root() / "no-cups.sock").string();
  EXPECT_EQ(sandbox_->Run({{"CUPS_SERVER", nowhere.c_str()}}), 1);
  EXPECT_TRUE(sandbox_->Waiting().empty());
  EXPECT_NE(sandbox_->Log().find("EPrinter"), std::string::npos) << sandbox_->Log();
  EXPECT_TRUE(JobsAfter(before).empty());
}

}  // namespace
