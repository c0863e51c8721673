#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SpoolQueueFixture.h"
#include "support/Files.h"
#include "platform/Exceptions.h"
#include "platform/FileSearch.h"
#include "platform/FileStream.h"
#include "support/Raises.h"

namespace {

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
  EXPECT_EQ(ReadFile(scratch_ / "state/quillon/kestrin-printed"), "") << "a file gone is forgotten";
  Job("stuck", t0 + 2 * kDay);
  ProcessSpool();
  EXPECT_EQ(calls_.size(), 2u) << "a new file under the same name and stamp prints";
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

// The spooler runs as another user than the job's writer, so the system will not say
// whether the file is still being written. A file that keeps changing is left for a
// later run; once it has stayed unchanged long enough it prints.
TEST_F(SpoolQueueTest, AJobOfAnotherUserStillBeingWrittenIsNotPrinted) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the queue as another user, which needs root";
  const std::string job = scratch_.Write("PRINT/half.txt", "first half\r\n");
  const int writer = open(job.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  for (const std::string& folder : {scratch_.Path().string(), spool_}) chmod(folder.c_str(), 0755);
  chmod(scratch_.Folder("state").c_str(), 0777);

  // Runs the queue as nobody; each wait of the queue lets the writer add a line.
  // Returns how many jobs printed.
  const auto runAsNobody = [&](bool keepWriting) {
    int waits[2], resumes[2];
    EXPECT_EQ(pipe(waits), 0);
    EXPECT_EQ(pipe(resumes), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(waits[0]);
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
      int printed = 0;
      std::uint64_t slept = 0;  // the queue's clock moves on by its waits, at once
      actions_->printTextJob = [&](const std::string&) { ++printed; };
      actions_->now = [&] {
        FILETIME now;
        GetSystemTimeAsFileTime(now);
        return MakeFileTime(FileTimeValue(now) + slept);
      };
      actions_->sleep = [&](unsigned milliseconds) {
        char byte = 'w';
        (void)!write(waits[1], &byte, 1);
        (void)!read(resumes[0], &byte, 1);
        slept += std::uint64_t{milliseconds} * 10'000;
      };
      try {
        ProcessSpool();
      } catch (...) {
        _exit(101);
      }
      _exit(printed);
    }
    close(waits[1]);
    for (char byte; read(waits[0], &byte, 1) == 1;) {
      if (keepWriting) {
        EXPECT_EQ(write(writer, "more\r\n", 6), 6);
      }
      EXPECT_EQ(write(resumes[1], &byte, 1), 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {waits[0], resumes[0], resumes[1]}) close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  EXPECT_EQ(runAsNobody(true), 0) << "written while the queue waited: not printed";
  EXPECT_EQ(ReadFile(scratch_ / "PRINT/half.txt"), "first half\r\nmore\r\n");
  EXPECT_EQ(runAsNobody(false), 1) << "unchanged across the wait: finished";
  close(writer);
}

}  // namespace
