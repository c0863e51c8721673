#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>

#include "SpoolQueueFixture.h"
#include "platform/Exceptions.h"
#include "platform/FileSearch.h"
#include "platform/FileStream.h"
#include "spooler/SpoolListing.h"
#include "spooler/WriterSettle.h"
#include "support/Files.h"
#include "support/Raises.h"
#include "support/ScopedClock.h"

namespace {

namespace fs = std::filesystem;

const long long kDay = 86400;
const long long t0 = UtcSeconds(2024, 5, 6, 10, 0, 0);  // an even second

// What a job printer reads: text jobs deny writers, raster jobs want the file alone.
std::string ReadAsAJobDoes(const std::string& path) {
  TFileStream stream(path, fmOpenRead | (path.ends_with(".txt") ? fmShareDenyWrite : fmShareExclusive));
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  bytes.resize(static_cast<std::size_t>(stream.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()))));
  return bytes;
}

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
  scratch_.ReadOnly("PRINT/ineligible.txt");
  ProcessSpool();
  std::filesystem::remove_all(spool_);
  ProcessSpool();
  EXPECT_EQ(settingsLoads_, 3);
  EXPECT_TRUE(printerStarts_.empty()) << "a run with nothing to print never starts the printer";
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(std::filesystem::exists(spool_)) << "the queue never creates its folder";
}

TEST_F(SpoolQueueTest, ThePrinterStartsOnceWithTheStoredSettingsBeforeTheFirstJob) {
  Job("first", t0);
  Job("second.txt", t0 + kDay);
  ProcessSpool();
  EXPECT_EQ(settingsLoads_, 1);
  EXPECT_EQ(printerStarts_, (std::vector<std::pair<std::string, std::size_t>>{{"Stored", 0}}));
  EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(SpoolQueueTest, FindOldestJobClearsItsResultFirst) {
  std::string path = "left over";
  EXPECT_FALSE(FindOldestJob(path));
  EXPECT_EQ(path, "");
  Job("job", t0);
  EXPECT_TRUE(FindOldestJob(path));
  EXPECT_EQ(path, spool_ + "job");
}

TEST_F(SpoolQueueTest, FailingSettingsOrPrinterStartTouchNoFile) {
  Job("job.txt", t0);
  Job("later", t0 + kDay);
  const std::set<std::string> waiting = {"job.txt", "later"};

  // A stored value that cannot be read fails before the folder is looked at.
  actions_->loadPrinterSettings = []() -> StoredPrinterSettings {
    throw ERegistryException("Failed to get data for 'Copies'");
  };
  EXPECT_TRUE(Raises<ERegistryException>([] { ProcessSpool(); }, "Failed to get data for 'Copies'"));
  EXPECT_TRUE(printerStarts_.empty());
  EXPECT_EQ(SpoolNames(), waiting);

  // A printing system that cannot start (or refuses the stored printer) fails after
  // the pick, but before the picked file is printed or deleted.
  actions_->loadPrinterSettings = [] { return StoredPrinterSettings{}; };
  actions_->startPrinter = [](const StoredPrinterSettings&) { throw EPrinter("The printing backend cannot be loaded"); };
  EXPECT_TRUE(Raises<EPrinter>([] { ProcessSpool(); }, "The printing backend cannot be loaded"));
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(SpoolNames(), waiting);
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

// The line between a job's failure and the printing system's: a job that the
// printing system never took (it could not be reached, or takes no job now) stays
// with the jobs after it and prints first in the next run; any other failure deletes
// the job as before.
TEST_F(SpoolQueueTest, AJobThePrintingSystemNeverTookStaysForTheNextRun) {
  struct Row {
    const char* name;
    std::function<void()> raise;
    bool kept;
  };
  const Row rows[] = {
      {"unavailable", [] { throw EPrinterUnavailable("The print server cannot be reached"); }, true},
      {"printer failure", [] { throw EPrinter("The print server cannot be reached"); }, false},
      {"unreadable job", [] { throw EFOpenError("Cannot open file"); }, false},
      {"bad job", [] { throw EReadError("Stream read error"); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    calls_.clear();
    Job("first", t0);
    Job("second.txt", t0 + kDay);
    onPrint_ = [&row](const std::string&) { row.raise(); };
    EXPECT_ANY_THROW(ProcessSpool()) << "the job's exception ends the run";
    const std::set<std::string> waiting =
        row.kept ? std::set<std::string>{"first", "second.txt"} : std::set<std::string>{"second.txt"};
    EXPECT_EQ(SpoolNames(), waiting);

    onPrint_ = nullptr;
    calls_.clear();
    ProcessSpool();
    std::vector<JobCall> next = {{"text", "second.txt"}};
    if (row.kept) next.insert(next.begin(), {"raster", "first"});
    EXPECT_EQ(calls_, next) << "the next run prints what was kept, oldest first";
    EXPECT_TRUE(SpoolNames().empty());
  }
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

// A job that cannot be deleted prints once, not at every run: it is remembered by
// identity until it changes (a new job under the same name prints) or goes.
TEST_F(SpoolQueueTest, AFileThatCannotBeDeletedIsPrintedOnceAcrossRuns) {
  const std::string stuck = Job("stuck", t0);
  Job("next", t0 + kDay);
  actions_->deleteFile = [](const std::string& path) {
    return path.ends_with("/stuck") ? false : DeleteFile(path);
  };
  ProcessSpool();
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "stuck"}, {"raster", "next"}}));
  EXPECT_EQ(SpoolNames(), std::set<std::string>{"stuck"});

  calls_.clear();
  ProcessSpool();
  std::string path;
  EXPECT_FALSE(FindOldestJob(path));
  EXPECT_TRUE(calls_.empty()) << "printed already, and unchanged";

  ScratchFolder::SetLastWriteTime(stuck, t0 + 2 * kDay);
  ProcessSpool();
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"raster", "stuck"}})) << "changed: a new job";

  std::filesystem::remove(stuck);
  ProcessSpool();
  EXPECT_TRUE(scratch_.Names("state/quillon/printed").empty()) << "a file gone is forgotten";
  Job("stuck", t0 + 2 * kDay);
  ProcessSpool();
  EXPECT_EQ(calls_.size(), 2u) << "a new file under the same name and stamp prints";
}

// Jobs named "stuck-..." cannot be deleted, as in a folder the user may not write.
class UndeletableJobs : public SpoolQueueTest {
 protected:
  static bool IsStuck(const std::string& path) { return path.find("/stuck-") != std::string::npos; }

  void SetUp() override {
    SpoolQueueTest::SetUp();
    actions_->deleteFile = [](const std::string& path) { return !IsStuck(path) && DeleteFile(path); };
    actions_->mayDeleteFile = [](const std::string& path) { return !IsStuck(path); };
  }

  // A queue run on the spool folder <scratch>/`installation`/PRINT; returns the
  // names it printed.
  std::vector<std::string> RunIn(const std::string& installation) {
    actions_->executablePath = [this, installation] { return scratch_ / (installation + "/kestrin"); };
    std::vector<std::string> printed;
    actions_->printRasterJob = [&](const std::string& path) {
      printed.push_back(path.substr(ExtractFilePath(path).size()));
    };
    ProcessSpool();
    return printed;
  }
  std::string Stuck(const std::string& installation, const std::string& name, long long seconds) {
    return scratch_.WriteAt(installation + "/PRINT/stuck-" + name, seconds);
  }
  std::string Record() const { return scratch_ / "state/quillon/printed"; }
};

// A desktop run and a cron run of one user, each on its own installation, started
// together: each remembers its own jobs, and neither loses the other's.
TEST_F(UndeletableJobs, RunsOnTwoSpoolFoldersAtOnceKeepEachOthersEntries) {
  constexpr int kJobs = 20;
  for (const char* installation : {"desk", "cron"})
    for (int i = 0; i < kJobs; ++i) Stuck(installation, std::to_string(i), t0 + i);
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> runs;
  for (const char* installation : {"desk", "cron"}) {
    const pid_t child = fork();
    if (child == 0) {
      close(gate[1]);
      char byte;
      (void)!read(gate[0], &byte, 1);
      try {
        _exit(static_cast<int>(RunIn(installation).size()));
      } catch (...) {
        _exit(101);
      }
    }
    runs.push_back(child);
  }
  close(gate[0]);
  close(gate[1]);  // both start now
  for (const pid_t run : runs) {
    int status = 0;
    waitpid(run, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, kJobs);
  }

  EXPECT_EQ(scratch_.Names("state/quillon/printed").size(), 2u * kJobs);
  for (const char* installation : {"desk", "cron"}) EXPECT_TRUE(RunIn(installation).empty()) << installation;
}

// While the record cannot be kept, a job that would print at every run is not printed
// at all; the jobs that can be deleted print as ever.
TEST_F(UndeletableJobs, AJobThatCanNeitherBeDeletedNorRememberedIsLeftWaiting) {
  const struct {
    const char* name;
    std::function<void(const std::string& state)> spoil;  // the state folder
    bool needsRoot;
  } cases[] = {
      {"a file", [](const std::string& state) { WriteFile(state, "x"); }, false},
      {"a link", [this](const std::string& state) { fs::create_symlink(scratch_.Folder("elsewhere"), state); }, false},
      {"open to others",
       [](const std::string& state) {
         fs::create_directories(state);
         chmod(state.c_str(), 0777);
       },
       false},
      {"another user's",
       [](const std::string& state) {
         fs::create_directories(state);
         chmod(state.c_str(), 0700);
         EXPECT_EQ(chown(state.c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) continue;
    fs::remove_all(scratch_ / "state");
    c.spoil(scratch_.Folder("state") + "/quillon");
    Stuck("app", "job", t0);
    scratch_.WriteAt("app/PRINT/next", t0 + 1);
    EXPECT_EQ(RunIn("app"), std::vector<std::string>{"next"});
    EXPECT_TRUE(RunIn("app").empty());
    EXPECT_EQ(scratch_.Names("app/PRINT"), std::set<std::string>{"stuck-job"});
  }
}

// What a damaged record hides prints once more, at most; nothing in it is followed or
// opened, so nothing in it blocks a run.
TEST_F(UndeletableJobs, ADamagedRecordCostsAtMostWhatItHides) {
  const struct {
    const char* name;
    std::function<void(const std::string& record)> damage;
    std::size_t printedAgain;
  } cases[] = {
      {"a link to a copy",
       [this](const std::string& record) {
         const std::string copy = scratch_.Folder("copy") + "/printed";
         fs::remove_all(copy);
         fs::rename(record, copy);
         fs::create_symlink(copy, record);
       },
       1},
      {"a FIFO",
       [](const std::string& record) {
         fs::remove_all(record);
         mkfifo(record.c_str(), 0600);
       },
       1},
      {"a 65 MB file",
       [](const std::string& record) {
         fs::remove_all(record);
         WriteFile(record, "");
         fs::resize_file(record, 65 << 20);
       },
       1},
      {"garbage beside the entries",
       [](const std::string& record) {
         WriteFile(record + "/garbage", std::string(1000, '\xFF'));
         WriteFile(record + "/0123456789abcdef-1-2-3-4", "");
         mkfifo((record + "/fifo").c_str(), 0600);
         fs::create_symlink("/dev/zero", record + "/link");
         fs::create_directory(record + "/folder");
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(scratch_ / "state");
    fs::remove_all(scratch_ / "app");
    Stuck("app", "job", t0);
    ASSERT_EQ(RunIn("app").size(), 1u);
    c.damage(Record());
    EXPECT_EQ(RunIn("app").size(), c.printedAgain);
    EXPECT_TRUE(RunIn("app").empty());
    EXPECT_EQ(scratch_.Names("app/PRINT"), std::set<std::string>{"stuck-job"});
  }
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

// Someone swaps a job's entry between the listing and the open. What is put there is
// never read as that job, and a link is never followed; a regular file put there is
// a job of its own, ordered by its own stamp.
TEST_F(SpoolQueueTest, AnEntrySwappedBeforeItsOpenIsNotReadAsTheJob) {
  ScratchFolder outside;
  const std::string secret = outside.Write("secret", "not for printing");
  struct Swap {
    const char* what;
    std::function<void(const std::string& path)> swap;
    std::vector<std::string> printed;  // contents, in order
  };
  const Swap swaps[] = {
      {"link to a file", [&](const std::string& path) { std::filesystem::create_symlink(secret, path); }, {"after"}},
      {"link to a device", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }, {"after"}},
      {"FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, {"after"}},
      {"nothing", [](const std::string&) {}, {"after"}},
      {"another file", [this](const std::string& path) { scratch_.Write("PRINT/" + path.substr(spool_.size()), "new"); },
       {"after", "new"}},
  };
  for (const char* name : {"job.txt", "job.ras"}) {
    for (const Swap& swap : swaps) {
      SCOPED_TRACE(std::string(name) + ", " + swap.what);
      ScratchFolder::SetLastWriteTime(scratch_.Write("PRINT/" + std::string(name), "the job"), t0);
      ScratchFolder::SetLastWriteTime(scratch_.Write("PRINT/after", "after"), t0 + kDay);
      bool swapped = false;
      actions_->openJobFile = [&](const std::string& path, const TFileIdentity& listed) {
        if (!swapped && path == spool_ + name) {
          swapped = true;
          std::filesystem::remove(path);
          swap.swap(path);
        }
        return std::make_unique<TJobFile>(path, listed);
      };
      std::vector<std::string> printed;
      onPrint_ = [&](const std::string& printedName) { printed.push_back(ReadAsAJobDoes(spool_ + printedName)); };
      ProcessSpool();
      EXPECT_EQ(printed, swap.printed);
      EXPECT_EQ(ReadFile(outside / "secret"), "not for printing");
      std::filesystem::remove(spool_ + name);
      EXPECT_TRUE(SpoolNames().empty());
    }
  }
}

// Swapped while the job prints: the job still reads the file it opened, and the link
// now in its place is left alone (deleting it would not delete the job anyway).
TEST_F(SpoolQueueTest, AJobIsReadThroughItsOneOpenAndOnlyItsOwnEntryIsDeleted) {
  ScratchFolder outside;
  const std::string secret = outside.Write("secret", "not for printing");
  for (const std::string name : {"job.txt", "job.ras"}) {
    SCOPED_TRACE(name);
    ScratchFolder::SetLastWriteTime(scratch_.Write("PRINT/" + name, "the job"), t0);
    std::string printed;
    onPrint_ = [&](const std::string&) {
      std::filesystem::create_symlink(secret, spool_ + "swap");
      std::filesystem::rename(spool_ + "swap", spool_ + name);
      printed = ReadAsAJobDoes(spool_ + name);
    };
    ProcessSpool();
    EXPECT_EQ(printed, "the job");
    EXPECT_TRUE(std::filesystem::is_symlink(spool_ + name)) << "not the job's entry any more: kept";
    EXPECT_EQ(ReadFile(outside / "secret"), "not for printing");
    std::filesystem::remove(spool_ + name);
  }
}

// Queue runs as another user than the jobs' writer (root), so the system will not say
// whether a job file is still being written: the settle rule decides. The queue's
// clock moves on only by the queue's own waits, and at once; at each wait the parent
// may act as the writer.
class OtherUsersJobsTest : public SpoolQueueTest {
 protected:
  static constexpr uid_t kNobody = 65534;
  struct Outcome {
    int printed = -1;
    int waits = 0;
    std::uint64_t slept = 0;  // milliseconds asked for
  };

  void SetUp() override {
    SpoolQueueTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "runs the queue as another user, which needs root";
    for (const std::string& folder : {scratch_.Path().string(), spool_}) chmod(folder.c_str(), 0777);
    chmod(scratch_.Folder("state").c_str(), 0777);
  }

  // The queue's monotonic clock at the start (milliseconds since boot).
  static constexpr std::uint64_t kBoot = 5'000'000;
  // The system's clock as Now() reads it: ten in the morning, or nine once set back.
  static inline bool systemClockSetBack = false;
  static TDateTime SystemClock() { return {2024, 5, 6, systemClockSetBack ? 9 : 10, 0, 0}; }

  // `duringWait` runs in the parent while the queue waits; `stepBack` sets the
  // system's clock an hour back once the queue has begun its first wait.
  Outcome RunAsNobody(
      const std::function<void()>& duringWait = [] {}, bool stepBack = false) {
    int waits[2], resumes[2], results[2];
    EXPECT_EQ(pipe(waits), 0);
    EXPECT_EQ(pipe(resumes), 0);
    EXPECT_EQ(pipe(results), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(waits[0]);
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
      Outcome outcome;
      outcome.printed = 0;
      actions_->printTextJob = [&](const std::string&) { ++outcome.printed; };
      actions_->printRasterJob = actions_->printTextJob;
      actions_->monotonicClock = [&] { return std::chrono::milliseconds(kBoot + outcome.slept); };
      const ScopedClock systemClock(SystemClock);
      actions_->sleep = [&](unsigned milliseconds) {
        char byte = 'w';
        (void)!write(waits[1], &byte, 1);
        (void)!read(resumes[0], &byte, 1);
        ++outcome.waits;
        outcome.slept += milliseconds;
        systemClockSetBack = stepBack;
      };
      try {
        ProcessSpool();
      } catch (...) {
        _exit(101);
      }
      (void)!write(results[1], &outcome, sizeof outcome);
      _exit(0);
    }
    close(waits[1]);
    close(results[1]);
    for (char byte; read(waits[0], &byte, 1) == 1;) {
      duringWait();
      EXPECT_EQ(write(resumes[1], &byte, 1), 1);
    }
    Outcome outcome;
    EXPECT_EQ(read(results[0], &outcome, sizeof outcome), static_cast<ssize_t>(sizeof outcome));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {waits[0], resumes[0], resumes[1], results[0]}) close(fd);
    return outcome;
  }
};

// A file that keeps changing is left for a later run; once it has stayed unchanged
// long enough it prints.
TEST_F(OtherUsersJobsTest, AJobStillBeingWrittenIsNotPrinted) {
  const std::string job = scratch_.Write("PRINT/half.txt", "first half\r\n");
  const int writer = open(job.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const auto writeMore = [&] { EXPECT_EQ(write(writer, "more\r\n", 6), 6); };
  EXPECT_EQ(RunAsNobody(writeMore).printed, 0) << "written while the queue waited: not printed";
  EXPECT_EQ(ReadFile(scratch_ / "PRINT/half.txt"), "first half\r\nmore\r\n");
  EXPECT_EQ(RunAsNobody().printed, 1) << "unchanged across the wait: finished";
  close(writer);
}

// The file's times say nothing about whether it is finished: the spooler's clock may be
// ahead of the file server's, and a writer may set the time it likes. A job dated an
// hour back whose writer pauses is still watched for the interval.
TEST_F(OtherUsersJobsTest, AJobDatedInThePastIsWatchedLikeAnyOther) {
  const std::string job = scratch_.Write("PRINT/half.txt", "first half\r\n");
  const int writer = open(job.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const long long anHourAgo = static_cast<long long>(time(nullptr)) - 3600;
  ScratchFolder::SetLastWriteTime(job, anHourAgo);
  const auto writeMoreDatedBack = [&] {
    EXPECT_EQ(write(writer, "more\r\n", 6), 6);
    ScratchFolder::SetLastWriteTime(job, anHourAgo);
  };
  EXPECT_EQ(RunAsNobody(writeMoreDatedBack).printed, 0) << "the half-written job printed";
  EXPECT_EQ(ReadFile(job), "first half\r\nmore\r\n");
  close(writer);
}

// The wait is measured on a clock that the system's time steps do not move: set an
// hour back during the wait, the run still waits only the interval.
TEST_F(OtherUsersJobsTest, AClockSetBackDuringTheWaitDoesNotLengthenIt) {
  scratch_.Write("PRINT/job.txt", "job\r\n");
  const Outcome outcome = RunAsNobody([] {}, true);
  EXPECT_EQ(outcome.printed, 1);
  EXPECT_EQ(outcome.waits, 1);
  EXPECT_LE(outcome.slept, kSettleSeconds * 1000u);
}

// Many jobs of other users, between jobs of the run's own user, cost one wait for all,
// not one each.
TEST_F(OtherUsersJobsTest, ManyJobsOfOtherUsersCostOneWait) {
  constexpr int kJobs = 100;
  for (int i = 0; i < kJobs; ++i) {
    const std::string job = scratch_.WriteAt("PRINT/job" + std::to_string(i) + ".txt", t0 + i);
    if (i % 2 == 1) (void)!chown(job.c_str(), kNobody, kNobody);  // the run's own user: probed, no wait
  }
  const Outcome outcome = RunAsNobody();
  EXPECT_EQ(outcome.printed, kJobs);
  EXPECT_EQ(outcome.waits, 1);
  EXPECT_LE(outcome.slept, kSettleSeconds * 1000u);
  EXPECT_TRUE(SpoolNames().empty());
}

}  // namespace
