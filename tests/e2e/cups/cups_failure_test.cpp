// Queue runs of the real kestrin binary when CUPS cannot take the job: a queue that
// refuses jobs, a queue deleted while a job is under way, and no scheduler at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CupsScheduler.h"
#include "support/Installation.h"
#include "support/RasterReference.h"

namespace {

using namespace cups_test;

// Last-write times of the jobs: the queue prints the older first.
const long long kEarlier = UtcSeconds(2024, 3, 1);
const long long kLater = kEarlier + 10;

constexpr const char* kNoAdmin = "cannot add a CUPS queue here (administration rights)";

class CupsFailureEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!SchedulerAnswers()) GTEST_SKIP() << kNoScheduler;
    if (!queue_.Created()) GTEST_SKIP() << kNoAdmin;
    sandbox_.StoreSettings(queue_.Name(), 1);
    before_ = LatestJobId();
  }

  // A failed job: exit code 1, its file gone, the later one waiting, and the log entry
  // naming the exception.
  void ExpectFailedJob(int exit_code, const std::string& exception, const std::string& message) {
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(sandbox_.Waiting(), std::set<std::string>{"later.txt"});
    const std::string log = sandbox_.Log();
    EXPECT_NE(log.find("Exception " + exception + " in module kestrin"), std::string::npos) << log;
    EXPECT_NE(log.find(message), std::string::npos) << log;
    EXPECT_TRUE(sandbox_.PdfFiles().empty()) << "printed to \"Print to PDF\" instead";
  }

  TemporaryQueue queue_;
  Installation sandbox_;
  int before_ = 0;
};

TEST_F(CupsFailureEndToEnd, AQueueThatRefusesJobsFailsTheJobAndTheRestWait) {
  ASSERT_TRUE(Admin("cupsreject " + queue_.Name()));
  struct Row {
    const char* job;
    std::string bytes;
    const char* exception;
    std::string message;
  };
  const Row rows[] = {
      // The line printer reports its own failure to begin.
      {"first.txt", "Hello\r\n", "ELinePrinter", "Unable to begin printing."},
      {"first.ras", RasterPage(8, 8, [](int, int) { return true; }), "EPrinter",
       "Cannot start a print job on " + queue_.Name() + ": Destination \"" + queue_.Name() +
           "\" is not accepting jobs."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.job);
    std::filesystem::remove(sandbox_.LogFile());
    sandbox_.WriteJob(row.job, kEarlier, row.bytes);
    sandbox_.WriteJob("later.txt", kLater, "waits\r\n");
    ExpectFailedJob(sandbox_.Run(), row.exception, row.message);
    EXPECT_TRUE(JobsAfter(before_).empty()) << "CUPS took a job";
  }
}

// The queue goes away while the document is on its way to it: the job fails when it
// ends, and nothing of it stays queued.
TEST_F(CupsFailureEndToEnd, AQueueDeletedDuringTheJobFailsTheJobAndTheRestWait) {
  // Sixteen pages of 1600 x 1200 busy pixels: drawing them takes many slices of the
  // stepping below.
  std::string page = {char(1599 & 0xFF), char(1599 >> 8), char(1199 & 0xFF), char(1199 >> 8)};
  for (int i = 0; i < 1600 * 1200 / 8; ++i) page += char(i * 37 % 251);
  std::string pages;
  for (int i = 0; i < 16; ++i) pages += page;
  sandbox_.WriteJob("first.ras", kEarlier, pages);
  sandbox_.WriteJob("later.txt", kLater, "waits\r\n");
  const pid_t run = sandbox_.Start();
  // The program runs a millisecond at a time until CUPS shows its job, so the queue
  // goes while the document is still arriving, however fast the machine draws.
  std::vector<int> jobs;
  const bool created = StepUntil(run, [&] { return !(jobs = JobsAfter(before_)).empty(); });
  const std::string reasons = created ? ReadJob(jobs[0])["job-state-reasons"] : "";
  const bool removed = created && queue_.Remove();
  kill(run, SIGCONT);
  const int exit_code = Installation::Wait(run);
  ASSERT_TRUE(created) << "the job never reached CUPS";
  ASSERT_NE(reasons.find("job-incoming"), std::string::npos) << "the document was complete already: " << reasons;
  ASSERT_TRUE(removed);
  ExpectFailedJob(exit_code, "EPrinter", queue_.Name());
  const JobAttributes job = WaitForJob(jobs[0]);
  EXPECT_TRUE(job.empty() || job.at("job-state") != "completed") << "the job printed";
}

// Without a scheduler, the printer list is "Print to PDF" alone: a stored queue is
// not found and the job goes to the built-in printer; a run with nothing to print ends
// at once (a ctest timeout would catch a wait).
TEST(CupsMissingEndToEnd, WithoutASchedulerEverythingPrintsToPdf) {
  Installation sandbox;
  const Installation::Environment no_cups = {sandbox.NoCupsServer()};
  sandbox.StoreSettings(kLetterQueue, 1);
  EXPECT_EQ(sandbox.Run({"x"}, no_cups), 0) << sandbox.Log();
  sandbox.WriteJob("note.txt", kLater, "Hello\r\n");
  EXPECT_EQ(sandbox.Run({"x"}, no_cups), 0) << sandbox.Log();
  EXPECT_TRUE(sandbox.Waiting().empty());
  EXPECT_EQ(sandbox.PdfFiles(), std::set<std::string>{"Varnholt.pdf"});
}

}  // namespace
