// Queue runs of the real kestrin binary when CUPS cannot take the job: a queue that
// refuses jobs or wants a password, a queue deleted while a job is under way, a
// scheduler that is not there or does not answer. Where CUPS took no document the
// job stays for the next run; where it took the job, or the job failed on its own,
// the job's file goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CupsScheduler.h"
#include "support/DeadServers.h"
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

  // A failed job: exit code 1, the jobs `waiting` afterwards, and the log entry naming
  // the exception.
  void ExpectFailedJob(int exit_code, const std::string& exception, const std::string& message,
                       const std::set<std::string>& waiting = {"later.txt"}) {
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(sandbox_.Waiting(), waiting);
    const std::string log = sandbox_.Log();
    EXPECT_NE(log.find("Exception " + exception + " in module kestrin"), std::string::npos) << log;
    EXPECT_NE(log.find(message), std::string::npos) << log;
    EXPECT_TRUE(sandbox_.PdfFiles().empty()) << "printed to \"Print to PDF\" instead";
  }

  TemporaryQueue queue_;
  Installation sandbox_;
  int before_ = 0;
};

// A queue that rejects jobs, or wants a password that an unattended run cannot give,
// takes no job: the run fails at once with the queue and the reason in the log, and
// every job stays until the queue takes jobs again. A stopped queue takes the job (to
// print once started): the job's file goes.
TEST_F(CupsFailureEndToEnd, AQueueThatTakesNoJobKeepsEveryJobUntilItDoes) {
  struct Row {
    const char* what;
    std::string refuse, restore;  // admin commands
    std::string reason;
  };
  const std::string& queue = queue_.Name();
  const Row rows[] = {
      {"rejecting jobs", "cupsreject " + queue, "cupsaccept " + queue,
       "Destination \"" + queue + "\" is not accepting jobs."},
      {"wanting a password", "lpadmin -o printer-op-policy=password -p " + queue,
       "lpadmin -o printer-op-policy=default -p " + queue, "Unauthorized"},
  };
  const std::string raster = RasterPage(8, 8, [](int, int) { return true; });
  for (const Row& row : rows) {
    for (const char* first : {"first.txt", "first.ras"}) {
      SCOPED_TRACE(std::string(row.what) + ", " + first);
      ASSERT_TRUE(Admin(row.refuse));
      std::filesystem::remove(sandbox_.LogFile());
      sandbox_.WriteJob(first, kEarlier, first[6] == 't' ? "Hello\r\n" : raster);
      sandbox_.WriteJob("later.txt", kLater, "waits\r\n");
      const int before = LatestJobId();
      ExpectFailedJob(sandbox_.Run(), "EPrinterUnavailable", "Cannot start a print job on " + queue + ": " + row.reason,
                      {first, "later.txt"});
      EXPECT_TRUE(JobsAfter(before).empty()) << "CUPS took a job";

      ASSERT_TRUE(Admin(row.restore));
      EXPECT_EQ(sandbox_.Run(), 0) << sandbox_.Log();
      EXPECT_TRUE(sandbox_.Waiting().empty());
      EXPECT_EQ(JobsAfter(before).size(), 2u) << "the next run prints both";
    }
  }

  ASSERT_TRUE(Admin("cupsdisable " + queue));
  sandbox_.WriteJob("held.txt", kEarlier, "Hello\r\n");
  const int before = LatestJobId();
  EXPECT_EQ(sandbox_.Run(), 0) << sandbox_.Log();
  EXPECT_TRUE(sandbox_.Waiting().empty());
  const std::vector<int> held = JobsAfter(before);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(ReadJob(held[0])["job-state"], "pending");
  ASSERT_TRUE(Admin("cupsenable " + queue));
  EXPECT_EQ(WaitForJob(held[0]).at("job-state"), "completed");
}

// The queue goes away while the document is on its way to it: the job fails when it
// ends, and nothing of it stays queued. CUPS never took the document, so the job stays,
// and the next run prints it on the default queue, once.
TEST_F(CupsFailureEndToEnd, AQueueDeletedDuringTheJobKeepsTheJobForTheNextRun) {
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
  ExpectFailedJob(exit_code, "EPrinterUnavailable", queue_.Name(), {"first.ras", "later.txt"});
  const JobAttributes job = WaitForJob(jobs[0]);
  EXPECT_TRUE(job.empty() || job.at("job-state") != "completed") << "the job printed";

  const int before_next = LatestJobId();
  EXPECT_EQ(sandbox_.Run(), 0) << sandbox_.Log();
  EXPECT_TRUE(sandbox_.Waiting().empty());
  const std::vector<int> next = JobsAfter(before_next);
  ASSERT_EQ(next.size(), 2u);
  for (int id : next) EXPECT_EQ(QueueOf(WaitForJob(id)), DefaultQueue());
}

// Where no scheduler answers, the printer list is "Print to PDF" alone. A stored queue
// is not taken for one that no longer exists, and the server's default is not
// replaced by the built-in printer: the run fails with the reason and every job stays.
// "Print to PDF" itself still prints, and so does the default where no scheduler is
// set up on the machine at all. A hung server costs the run a few seconds at most (a
// ctest timeout would catch a wait).
TEST(CupsUnreachableEndToEnd, WithoutAnAnswerAStoredQueueOrTheServersDefaultKeepsEveryJob) {
  Installation sandbox;
  const DeadSocket dead(sandbox.Root() / "dead.sock");
  const LoopbackPort hung(true), refused(false);
  const std::string missing = (sandbox.Root() / "no-cups.sock").string();
  struct Row {
    const char* what;
    std::string server;
    const char* stored;   // empty: no printer stored
    const char* problem;  // in the log entry; empty: the job prints to PDF
  };
  const Row rows[] = {
      {"dead socket, stored queue", dead.Path(), kLetterQueue, "cannot be reached"},
      {"dead socket, default", dead.Path(), "", "cannot be reached"},
      {"hung port, stored queue", hung.Server(), kLetterQueue, "does not answer"},
      {"refused port, default", refused.Server(), "", "cannot be reached"},
      {"refused port, Print to PDF", refused.Server(), "Print to PDF", ""},
      {"no scheduler set up, stored queue", missing, kLetterQueue, "No print server is set up at"},
      {"no scheduler set up, default", missing, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(sandbox.LogFile());
    std::filesystem::remove_all(sandbox.Root() / "home" / "PDF");
    sandbox.StoreSettings(row.stored, 1);
    sandbox.WriteJob("first.txt", kEarlier, "Hello\r\n");
    sandbox.WriteJob("later.txt", kLater, "waits\r\n");
    const int exit_code = sandbox.Run({"x"}, {{"CUPS_SERVER", row.server}});
    const std::string log = sandbox.Log();
    if (*row.problem == '\0') {
      EXPECT_EQ(exit_code, 0) << log;
      EXPECT_TRUE(sandbox.Waiting().empty());
      EXPECT_EQ(sandbox.PdfFiles().size(), 2u);
      continue;
    }
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(sandbox.Waiting(), (std::set<std::string>{"first.txt", "later.txt"}));
    EXPECT_TRUE(sandbox.PdfFiles().empty()) << "printed to \"Print to PDF\" instead";
    EXPECT_NE(log.find("Exception EPrinterUnavailable in module kestrin"), std::string::npos) << log;
    EXPECT_NE(log.find(row.problem), std::string::npos) << log;
    EXPECT_NE(log.find(row.server), std::string::npos) << log;
  }
}

}  // namespace
