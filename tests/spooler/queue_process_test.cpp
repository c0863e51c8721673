// Queue runs as whole processes, through a spooler whose job printers only record.
#include <gtest/gtest.h>

#include "support/Installation.h"

namespace {

// A fixed UTC stamp; each job is dated relative to it, so the print order comes from the stamps
// and not from the order the files were written.
const long long t0 = UtcSeconds(2024, 3, 1, 9, 0, 0);
const long long kHour = 3600;

class QueueProcess : public ::testing::Test {
 protected:
  // Reads every "kind name" line the harness has appended so far; the file is only appended to, so
  // lines from earlier runs in the same test stay in the result.
  std::vector<std::string> Recorded() const {
    std::vector<std::string> lines;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Passes the record path in the environment so the harness's job printers append to record_; the
  // default "print" argument starts a queue run, while Run({}) starts the setup mode.
  int Run(const std::vector<std::string>& arguments = {"print"}) const {
    return app_.Run(arguments, {{"KESTRIN_HARNESS_RECORD", record_}});
  }
  // Starts the harness without waiting for it and returns its process id, which Installation::Wait
  // later collects.
  pid_t Start() const { return app_.Start({"print"}, {{"KESTRIN_HARNESS_RECORD", record_}}); }

  Installation app_{KESTRIN_QUEUE_HARNESS};
  // Declared after app_ so that app_ exists when this initialiser calls app_.Scratch().
  std::string record_ = app_.Scratch() / "record";
};

TEST_F(QueueProcess, PrintsOldestFirstThenEndsWithExitCode0) {
  app_.WriteJob("b.TXT", t0 + kHour);
  app_.WriteJob("c", t0 + 2 * kHour);
  app_.WriteJob("a.txt", t0);
  app_.Scratch().ReadOnly("app/PRINT/read-only");
  EXPECT_EQ(Run(), 0);
  // The jobs were written b, c, a but print a, b, c by stamp; "c" has no .txt extension and so
  // prints as raster, and the read-only file is left waiting.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"text a.txt", "text b.TXT", "raster c"}));
  EXPECT_EQ(app_.Waiting(), std::set<std::string>{"read-only"});
}

TEST_F(QueueProcess, AJobThatRaisesIsDeletedAndEndsTheProcessWithExitCode1) {
  app_.WriteUserHive(kLoggingOn);
  app_.WriteJob("raise-first", t0);
  app_.WriteJob("next.txt", t0 + kHour);
  EXPECT_EQ(Run(), 1);
  // The harness records the job before throwing, so the failing job appears once and the later job
  // is never reached.
  EXPECT_EQ(Recorded(), std::vector<std::string>{"raster raise-first"});
  EXPECT_EQ(app_.Waiting(), std::set<std::string>{"next.txt"});
  EXPECT_NE(app_.Log().find("Exception EPrinter"), std::string::npos) << app_.Log();

  // The lock is free again: the next start prints what waited.
  EXPECT_EQ(Run(), 0);
  // The record keeps the first run's line, so only the last line belongs to this run.
  EXPECT_EQ(Recorded().back(), "text next.txt");
  EXPECT_TRUE(app_.Waiting().empty());
}

TEST_F(QueueProcess, ASecondStartDuringARunEndsAtOnceAndTheRunFindsTheNewFiles) {
  app_.WriteJob("wait-first", t0);
  const pid_t running = Start();
  // Polls for up to 6000 × 10 ms, about 60 s, until the harness has recorded wait-first; that job
  // then blocks until a release file appears.
  for (int i = 0; i < 6000 && Recorded().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(Recorded(), std::vector<std::string>{"raster wait-first"});

  app_.WriteJob("dropped.txt", t0 + kHour);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Run({}), 0) << "the setup mode is excluded as well";
  EXPECT_EQ(Recorded(), std::vector<std::string>{"raster wait-first"}) << "the second start printed nothing";
  // The second start neither printed nor removed dropped.txt, so it still waits beside the held
  // job.
  EXPECT_EQ(app_.Waiting(), (std::set<std::string>{"wait-first", "dropped.txt"}));

  // This is the path the harness polls (the spool folder's "../release"), so the held run resumes
  // and picks up dropped.txt in the same run.
  app_.Scratch().Write("app/release");
  EXPECT_EQ(Installation::Wait(running), 0);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"raster wait-first", "text dropped.txt"}));
  EXPECT_TRUE(app_.Waiting().empty());
}

}  // namespace
