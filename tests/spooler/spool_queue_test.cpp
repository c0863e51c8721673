#include <fcntl.h>
#include <unistd.h>

#include "SpoolQueueFixture.h"
#include "platform/Exceptions.h"
#include "platform/FileSearch.h"
#include "support/Raises.h"

namespace {

const long long kDay = 86400;
const long long t0 = UtcSeconds(2024, 5, 6, 10, 0, 0);  // an even second

TEST_F(SpoolQueueTest, SpoolFolderIsPrintBesideTheExecutable) {
  EXPECT_EQ(SpoolFolder(), scratch_.Path().string() + "/PRINT/");
  actions_->executablePath = [] { return std::string("/opt/app/bin/kestrin"); };
  EXPECT_EQ(SpoolFolder(), "/opt/app/bin/PRINT/");
}

TEST_F(SpoolQueueTest, AnUnknownExecutablePathRaisesInsteadOfUsingTheCurrentFolder) {
  for (const char* path : {"", "kestrin"}) {
    actions_->executablePath = [path] { return std::string(path); };
    EXPECT_THROW(SpoolFolder(), Exception) << path;
    EXPECT_THROW(ProcessSpool(), Exception) << path;
  }
}

TEST_F(SpoolQueueTest, PrintsOldestFirstAndDeletesEachFileAfterItsPrint) {
  Job("second", t0 + kDay);
  Job("third", t0 + 2 * kDay);
  Job("first", t0);
  scratch_.ReadOnly("PRINT/kept-read-only");
  onPrint_ = [this](const std::string& name) {
    // Every file printed before this one is gone; every later one still waits.
    const std::set<std::string> expected[] = {{"first", "second", "third", "kept-read-only"},
                                              {"second", "third", "kept-read-only"},
                                              {"third", "kept-read-only"}};
    EXPECT_EQ(SpoolNames(), expected[calls_.size() - 1]) << name;
  };
  ProcessSpool();
  EXPECT_EQ(settingsLoads_, 1);
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "first"}, {"raster", "second"}, {"raster", "third"}}));
  EXPECT_EQ(SpoolNames(), std::set<std::string>{"kept-read-only"});
}

TEST_F(SpoolQueueTest, WithinOneTwoSecondStepTheSearchOrderDecides) {
  Job("a", t0 + 1);
  Job("b", t0);
  Job("later", t0 + 2);
  WIN32_FIND_DATAA entry;
  HFINDFILE search = FindFirstFileA(spool_ + "*.*", entry);
  std::vector<std::string> searchOrder;
  do
    if (entry.cFileName == "a" || entry.cFileName == "b") searchOrder.push_back(entry.cFileName);
  while (FindNextFileA(search, entry));
  FindClose(search);

  ProcessSpool();
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[0].name, searchOrder[0]) << "the time within the step makes no difference";
  EXPECT_EQ(calls_[1].name, searchOrder[1]);
  EXPECT_EQ(calls_[2].name, "later");
}

TEST_F(SpoolQueueTest, TheExtensionAloneChoosesTheJobKind) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.txt", "text"},       {"B.TXT", "text"},  {"c.Txt", "text"},  {"d.txt.bak", "raster"},
      {"e", "raster"},         {"g.text", "raster"}, {"h.", "raster"}, {"i.txt.", "raster"},
      {"j..TxT", "text"},      {"k .txt", "text"}, {"txt", "raster"},
  };
  long long when = t0;
  for (const auto& [name, kind] : cases) Job(name, when += 10);
  ProcessSpool();
  ASSERT_EQ(calls_.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(calls_[i], (JobCall{cases[i].second, cases[i].first}));
  }
  EXPECT_TRUE(SpoolNames().empty());
}

TEST_F(SpoolQueueTest, IneligibleEntriesAreNeitherPrintedNorDeleted) {
  ScratchFolder outside;
  const std::string target = outside.Write("target.txt", "not a job");
  scratch_.ReadOnly("PRINT/read-only.txt");
  Job(".hidden.txt", t0);
  scratch_.Folder("PRINT/sub");
  Job("sub/inner.txt", t0);
  scratch_.Link("PRINT/link.txt", target);
  scratch_.Link("PRINT/dangling", outside / "missing");
  scratch_.Fifo("PRINT/fifo.txt");
  Job("eligible.txt", t0 + kDay);
  const std::set<std::string> ineligible = {"read-only.txt", ".hidden.txt", "sub", "link.txt", "dangling", "fifo.txt"};

  ProcessSpool();
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"text", "eligible.txt"}}));
  EXPECT_EQ(SpoolNames(), ineligible);
  EXPECT_EQ(scratch_.Names("PRINT/sub"), std::set<std::string>{"inner.txt"});
  EXPECT_EQ(outside.Names(), std::set<std::string>{"target.txt"});
}

TEST_F(SpoolQueueTest, AnEmptyOrMissingFolderEndsTheRunAtOnceAfterTheSettings) {
  ProcessSpool();
  std::filesystem::remove(spool_);
  ProcessSpool();
  EXPECT_EQ(settingsLoads_, 2);
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(std::filesystem::exists(spool_)) << "the queue never creates its folder";
}

TEST_F(SpoolQueueTest, FindOldestJobClearsItsResultFirst) {
  std::string path = "left over";
  EXPECT_FALSE(FindOldestJob(path));
  EXPECT_EQ(path, "");
  Job("job", t0);
  EXPECT_TRUE(FindOldestJob(path));
  EXPECT_EQ(path, spool_ + "job");
}

TEST_F(SpoolQueueTest, FailingSettingsTouchNoFile) {
  Job("job.txt", t0);
  actions_->loadPrinterSettings = [] { throw ERegistryException("Failed to get data for 'Copies'"); };
  EXPECT_THROW(ProcessSpool(), ERegistryException);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(SpoolNames(), std::set<std::string>{"job.txt"});
}

TEST_F(SpoolQueueTest, AJobThatRaisesIsDeletedAndEndsTheRun) {
  Job("first", t0);
  Job("second.txt", t0 + kDay);
  Job("third", t0 + 2 * kDay);
  onPrint_ = [](const std::string&) { throw EPrinter("Printer failed"); };
  ASSERT_TRUE(Raises<EPrinter>([] { ProcessSpool(); }, "Printer failed")) << "the job's exception leaves the run";
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "first"}}));
  EXPECT_EQ(SpoolNames(), (std::set<std::string>{"second.txt", "third"}));
}

TEST_F(SpoolQueueTest, AFileAddedWhileAJobPrintsJoinsTheSameRunByItsOwnStamp) {
  Job("first", t0);
  Job("waiting", t0 + kDay);
  onPrint_ = [this](const std::string& name) {
    if (name == "first") {
      Job("newest", t0 + 3 * kDay);
      Job("older-than-waiting", t0 + 1);
    }
  };
  ProcessSpool();
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "first"},
                                          {"raster", "older-than-waiting"},
                                          {"raster", "waiting"},
                                          {"raster", "newest"}}));
}

TEST_F(SpoolQueueTest, AFileThatCannotBeDeletedIsPrintedOnlyOncePerRun) {
  Job("stuck", t0);
  Job("next", t0 + kDay);
  actions_->deleteFile = [](const std::string& path) {
    return path.ends_with("/stuck") ? false : DeleteFile(path);
  };
  ProcessSpool();
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "stuck"}, {"raster", "next"}}));
  EXPECT_EQ(SpoolNames(), std::set<std::string>{"stuck"});

  calls_.clear();
  ProcessSpool();
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "stuck"}})) << "the next run tries it again";
}

TEST_F(SpoolQueueTest, AFileReopenedForWritingDuringItsJobIsNotDeleted) {
  const std::string reopened = Job("reopened", t0);
  Job("next", t0 + kDay);
  int writer = -1;
  onPrint_ = [&](const std::string& name) {
    if (name == "reopened") writer = open(reopened.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  };
  ProcessSpool();
  close(writer);
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "reopened"}, {"raster", "next"}}));
  EXPECT_EQ(SpoolNames(), std::set<std::string>{"reopened"});
}

TEST_F(SpoolQueueTest, AFailedDeletionOfAFileAlreadyGoneForgetsNothing) {
  Job("once", t0);
  actions_->deleteFile = [](const std::string& path) { return DeleteFile(path) && false; };
  ProcessSpool();
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "once"}}));
  EXPECT_TRUE(SpoolNames().empty());
}

TEST_F(SpoolQueueTest, TimesOutsideTheDosRangeOrderAsOldestAndNewest) {
  Job("1985", UtcSeconds(1985, 6, 1));
  Job("1970", UtcSeconds(1970, 1, 2));
  Job("1601", UtcSeconds(1601, 1, 2));
  Job("2107", UtcSeconds(2107, 12, 1));
  Job("2200", UtcSeconds(2200, 1, 1));
  ProcessSpool();
  ASSERT_EQ(calls_.size(), 5u);
  const std::set<std::string> firstTwo = {calls_[0].name, calls_[1].name};
  EXPECT_EQ(firstTwo, (std::set<std::string>{"1970", "1601"})) << "both before 1980: the same oldest stamp";
  EXPECT_EQ(calls_[2].name, "1985");
  EXPECT_EQ(calls_[3].name, "2107");
  EXPECT_EQ(calls_[4].name, "2200");

  const TDateValue oldest = JobTimeStamp(FileTimeFromUnix(UtcSeconds(1970, 1, 2), 0));
  EXPECT_EQ(oldest, JobTimeStamp(MakeFileTime(0)));
  EXPECT_EQ(JobTimeStamp(FileTimeFromUnix(UtcSeconds(2200, 1, 1), 0)), JobTimeStamp(MakeFileTime(~0ull)));
  EXPECT_LT(oldest, JobTimeStamp(FileTimeFromUnix(UtcSeconds(1980, 1, 3), 0)));
  EXPECT_GT(JobTimeStamp(MakeFileTime(~0ull)), JobTimeStamp(FileTimeFromUnix(UtcSeconds(2107, 12, 30), 0)));
}

TEST_F(SpoolQueueTest, AFileStillBeingWrittenWaitsWhileYoungerFilesPrint) {
  const std::string busy = Job("busy", t0);
  Job("younger", t0 + kDay);
  int writer = open(busy.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ProcessSpool();
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "younger"}}));
  EXPECT_EQ(SpoolNames(), std::set<std::string>{"busy"});

  // The writer finishes while a later job prints: the next pick takes the file.
  Job("last", t0 + 2 * kDay);
  calls_.clear();
  onPrint_ = [&](const std::string&) {
    close(writer);
    writer = -1;
  };
  ProcessSpool();
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "last"}, {"raster", "busy"}}));
  EXPECT_TRUE(SpoolNames().empty());
}

}  // namespace
