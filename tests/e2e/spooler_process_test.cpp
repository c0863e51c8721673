// The kestrin binary as a host starts it: copied alone into a folder with PRINT
// beside it. These cases need no printing: the spool folder holds nothing eligible,
// or the run ends before any job.
#include <gtest/gtest.h>

#include "../spooler/Installation.h"

namespace {

const long long kSomeTime = UtcSeconds(2024, 3, 1);

class KestrinProcess : public ::testing::Test {
 protected:
  Installation app_{KESTRIN_BINARY};
};

TEST_F(KestrinProcess, AnEmptyOrMissingSpoolFolderEndsTheQueueRunWithExitCode0) {
  EXPECT_EQ(app_.Run({"print"}), 0);
  std::filesystem::remove(app_.Print());
  EXPECT_EQ(app_.Run({"print"}), 0);
  EXPECT_FALSE(std::filesystem::exists(app_.Print())) << "the spool folder is never created";
  EXPECT_FALSE(std::filesystem::exists(app_.LogPath()));
}

TEST_F(KestrinProcess, IneligibleEntriesStayForEver) {
  ScratchFolder& scratch = app_.Scratch();
  scratch.ReadOnly("app/PRINT/read-only.txt");
  app_.WriteJob(".hidden.txt", kSomeTime);
  scratch.Folder("app/PRINT/sub");
  app_.WriteJob("sub/inner.txt", kSomeTime);
  const std::string target = scratch.Write("outside.txt", "not a job");
  scratch.Link("app/PRINT/link.txt", target);
  scratch.Fifo("app/PRINT/fifo.txt");
  const std::set<std::string> before = app_.PrintNames();

  EXPECT_EQ(app_.Run({"print"}), 0);
  EXPECT_EQ(app_.PrintNames(), before);
  EXPECT_EQ(scratch.Names("app/PRINT/sub"), std::set<std::string>{"inner.txt"});
  EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(KestrinProcess, ASecondInstanceEndsAtOnceWithExitCode0TouchingNothing) {
  // Settings that would fail the run and a job waiting: neither is looked at.
  app_.WriteUserRegistry(std::string(kLoggingOn) + kSettingsWithoutCopies);
  app_.WriteJob("waiting.txt", kSomeTime);
  const int holder = app_.HoldLock();
  ASSERT_GE(holder, 0);
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"print"}, {}}) {
    EXPECT_EQ(app_.Run(arguments), 0);
  }
  EXPECT_EQ(app_.PrintNames(), std::set<std::string>{"waiting.txt"});
  EXPECT_FALSE(std::filesystem::exists(app_.LogPath()));
  close(holder);
}

TEST_F(KestrinProcess, ALockNameTakenByAFolderCountsAsARunningInstance) {
  app_.WriteUserRegistry(std::string(kLoggingOn) + kSettingsWithoutCopies);
  std::filesystem::create_directory(app_.LockPath());
  EXPECT_EQ(app_.Run({"print"}), 0);
  EXPECT_FALSE(std::filesystem::exists(app_.LogPath()));
}

TEST_F(KestrinProcess, ARunEndingInAnExceptionExitsWith1AndFreesTheLock) {
  app_.WriteUserRegistry(std::string(kLoggingOn) + kSettingsWithoutCopies);
  app_.WriteJob("waiting.txt", kSomeTime);
  EXPECT_EQ(app_.Run({"print"}), 1);
  const int holder = app_.HoldLock();
  EXPECT_GE(holder, 0) << "the lock is free once the process has ended";
  close(holder);
  // The next start takes the lock again, so it fails the same way instead of
  // ending as a second instance.
  EXPECT_EQ(app_.Run({"print"}), 1);
  EXPECT_EQ(app_.PrintNames(), std::set<std::string>{"waiting.txt"}) << "the settings fail before any job";
  const std::string entry = "Failed to get data for 'Copies'.";
  const std::string log = app_.ReadLog();
  ASSERT_NE(log.find(entry), std::string::npos) << log;
  EXPECT_NE(log.find(entry, log.find(entry) + 1), std::string::npos) << "one entry per run";
}

TEST_F(KestrinProcess, OnlyTheNumberOfNonEmptyArgumentsChoosesTheRunMode) {
  // No display here: the setup mode cannot show its dialog and ends with exit code 1;
  // an empty spool folder ends a queue run with exit code 0.
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  const Case cases[] = {
      {{}, 1},
      {{""}, 1},
      {{"", ""}, 1},
      {{"x"}, 0},
      {{"", "/path/to a/job"}, 0},
      {{"1", "2", "3"}, 0},
      {{"-platform", "nowhere"}, 0},
      {{"--help"}, 0},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    EXPECT_EQ(app_.Run(c.arguments), c.exitCode) << shown;
  }
}

TEST_F(KestrinProcess, UsesThePrintFolderBesideItselfWhateverTheCurrentFolder) {
  // The program runs with the scratch root as its current folder; a PRINT folder
  // there must be left alone.
  app_.Scratch().Folder("PRINT");
  const std::string decoy = app_.Scratch().Write("PRINT/decoy.txt", "not for this program");
  EXPECT_EQ(app_.Run({"print"}), 0);
  EXPECT_TRUE(std::filesystem::exists(decoy));
}

}  // namespace
