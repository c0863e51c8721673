// Queue runs of the real kestrin binary onto real CUPS queues: which queue the stored
// settings select, and what each job asks of CUPS (title, copies, orientation, paper)
// and what cups-pdf made of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "support/CupsScheduler.h"
#include "support/Installation.h"
#include "support/PdfReadback.h"
#include "support/RasterReference.h"

namespace {

using namespace cups_test;

// Last-write times of the jobs: the queue prints the older first.
const long long kEarlier = UtcSeconds(2024, 3, 1);
const long long kLater = kEarlier + 10;

constexpr const char* kLetterPage = "612 x 792 pts (letter)";
constexpr const char* kA4Page = "595 x 842 pts (A4)";

class CupsQueueEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!TestQueuesReady()) GTEST_SKIP() << kNoScheduler;
  }

  // Runs the queue; expects it to succeed and returns the CUPS jobs it made, each
  // once CUPS is done with it.
  std::vector<JobAttributes> RunQueue() {
    const int before = LatestJobId();
    EXPECT_EQ(sandbox_.Run(), 0) << sandbox_.Log();
    std::vector<JobAttributes> jobs;
    for (int id : JobsAfter(before)) jobs.push_back(WaitForJob(id));
    return jobs;
  }

  // What cups-pdf wrote for a job, once it has.
  static fs::path Output(const JobAttributes& job) {
    EXPECT_EQ(job.at("job-state"), "completed");
    const fs::path pdf = CupsPdfOutput(std::stoi(job.at("job-id")));
    EXPECT_FALSE(pdf.empty()) << "no cups-pdf output for job " << job.at("job-id") << " in " << CupsPdfOutputFolder();
    return pdf;
  }

  Installation sandbox_;
};

// The stored name selects the queue whatever its letter case; a name that no longer
// names a queue, or none at all, leaves the default queue. Either way the job has the
// queue's own paper.
TEST_F(CupsQueueEndToEnd, StoredPrinterSelectsItsQueueInAnyLetterCaseElseTheDefault) {
  if (DefaultQueue() != kA4Queue) GTEST_SKIP() << "the default queue is " << DefaultQueue() << ", not " << kA4Queue;
  struct Row {
    const char* stored;
    const char* queue;
    const char* media;
    const char* page;
  };
  const Row rows[] = {
      {"KestrinLetter", kLetterQueue, "Letter", kLetterPage}, {"kestrinletter", kLetterQueue, "Letter", kLetterPage},
      {"KESTRINPDF", kA4Queue, "A4", kA4Page},                {"KestrinNoLongerInstalled", kA4Queue, "A4", kA4Page},
      {"", kA4Queue, "A4", kA4Page},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("stored \"") + row.stored + "\"");
    sandbox_.StoreSettings(row.stored, 1);
    sandbox_.WriteJob("note.txt", kLater, "Hello\r\n");
    const std::vector<JobAttributes> jobs = RunQueue();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(QueueOf(jobs[0]), row.queue);
    EXPECT_EQ(jobs[0].at("job-name"), "Varnholt");
    EXPECT_EQ(jobs[0].at("media"), row.media);
    EXPECT_EQ(PdfInfo(Output(jobs[0]), "Page size"), row.page);
    EXPECT_TRUE(sandbox_.Waiting().empty());
    EXPECT_TRUE(sandbox_.PdfFiles().empty()) << "printed to \"Print to PDF\"";
  }
}

// One run, two jobs, oldest first: a two-page text job in portrait and a three-page
// raster job in landscape, each one CUPS job with the stored copy count, each copy a
// whole set of pages on the queue's Letter paper.
TEST_F(CupsQueueEndToEnd, EachJobIsOneCupsJobWithTheStoredCopiesItsOrientationAndItsPages) {
  sandbox_.StoreSettings("KestrinLetter", 2);
  sandbox_.WriteJob("report.txt", kEarlier, "first page\r\n\f\r\nsecond page\r\n");
  // A picture four times as wide as it is high, all black.
  sandbox_.WriteJob("picture.ras", kLater, RasterJob(3, 400, 100, [](int, int) { return true; }));
  const std::vector<JobAttributes> jobs = RunQueue();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(sandbox_.Waiting().empty());

  struct Expected {
    const char* orientation;
    const char* pages;  // pages times copies
  };
  const Expected expected[] = {{"portrait", "4"}, {"landscape", "6"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].orientation);
    EXPECT_EQ(QueueOf(jobs[i]), kLetterQueue);
    EXPECT_EQ(jobs[i].at("job-name"), "Varnholt");
    EXPECT_EQ(jobs[i].at("copies"), "2");
    EXPECT_EQ(jobs[i].at("orientation-requested"), expected[i].orientation);
    EXPECT_EQ(jobs[i].at("media"), "Letter");
    const fs::path pdf = Output(jobs[i]);
    EXPECT_EQ(PdfInfo(pdf, "Pages"), expected[i].pages);
    EXPECT_EQ(PdfInfo(pdf, "Page size"), kLetterPage);
  }

  // The text reads across the portrait sheet, a page at a time, and the second copy
  // repeats the first: pages 1 2 1 2.
  const fs::path text = Output(jobs[0]);
  const PixelBox first = DarkBox(text, 1, 72), second = DarkBox(text, 2, 72);
  EXPECT_GT(first.width, 4 * first.height) << first.width << " x " << first.height;
  EXPECT_GT(second.width, first.width) << "\"second page\" is one letter longer than \"first page\"";
  EXPECT_EQ(DarkBox(text, 3, 72), first);
  EXPECT_EQ(DarkBox(text, 4, 72), second);
  // The wide picture fills the landscape page's width, which runs along the long side
  // of the sheet: it stands upright on the portrait sheet.
  const PixelBox picture = DarkBox(Output(jobs[1]), 1, 20);
  EXPECT_GT(picture.height, 3 * picture.width) << picture.width << " x " << picture.height;
}

// A stored copy count beyond what the queue takes had CUPS refuse the whole job ("Bad
// copies value"), and the job was lost on every run; each job now asks for the most
// copies the queue supports. The test's own queue is stopped, so that they are never
// made.
TEST_F(CupsQueueEndToEnd, ACopyCountBeyondTheQueuesRangeAsksForTheMostItSupports) {
  TemporaryQueue queue;
  if (!queue.Created() || !Admin("cupsdisable " + queue.Name()))
    GTEST_SKIP() << "cannot add a stopped CUPS queue here (administration rights)";
  const int most = MostCopiesSupported(queue.Name());
  ASSERT_GT(most, 1);
  sandbox_.StoreSettings(queue.Name(), most + 1);
  sandbox_.WriteJob("report.txt", kEarlier, "Hello\r\n");
  sandbox_.WriteJob("picture.ras", kLater, RasterPage(8, 8, [](int, int) { return true; }));
  const int before = LatestJobId();
  EXPECT_EQ(sandbox_.Run(), 0) << sandbox_.Log();
  const std::vector<int> jobs = JobsAfter(before);
  ASSERT_EQ(jobs.size(), 2u);
  for (const int id : jobs) {
    const JobAttributes job = ReadJob(id);
    EXPECT_EQ(QueueOf(job), queue.Name());
    EXPECT_EQ(job.at("copies"), std::to_string(most));
  }
  EXPECT_TRUE(sandbox_.Waiting().empty());
  EXPECT_FALSE(fs::exists(sandbox_.LogFile())) << sandbox_.Log();
}

// With no default queue and no stored printer, the built-in "Print to PDF" prints.
TEST_F(CupsQueueEndToEnd, NoDefaultQueueAndNoStoredPrinterPrintToPdf) {
  const NoDefaultQueue no_default;
  if (!no_default.Removed()) GTEST_SKIP() << "the scheduler's default cannot be removed here (administration rights)";
  sandbox_.StoreNoSettings();
  sandbox_.WriteJob("note.txt", kLater, "Hello\r\n");
  EXPECT_TRUE(RunQueue().empty()) << "a CUPS job was made";
  EXPECT_EQ(sandbox_.PdfFiles(), std::set<std::string>{"Varnholt.pdf"});
  EXPECT_TRUE(sandbox_.Waiting().empty());
}

}  // namespace
