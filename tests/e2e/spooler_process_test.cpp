// The kestrin binary as a host starts it: copied alone into a folder with PRINT
// beside it, with a private home, runtime and configuration folder. Jobs that print
// go to the built-in "Print to PDF" printer, which writes into the private home.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/Installation.h"

namespace {

const long long kSomeTime = UtcSeconds(2024, 3, 1);

// Settings that select the built-in printer, whatever CUPS offers on this machine.
const char* kPrintToPdf =
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n"
    "\"Printer\"=\"Print to PDF\"\r\n\"Copies\"=dword:00000001\r\n\r\n";

// The page count that pdfinfo reports; -1 when the file cannot be read.
int PdfPages(const std::string& pdf) {
  const std::string command = "pdfinfo '" + pdf + "' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return -1;
  int pages = -1;
  char line[512];
  while (fgets(line, sizeof line, out) != nullptr) std::sscanf(line, "Pages: %d", &pages);
  pclose(out);
  return pages;
}

class KestrinProcess : public ::testing::Test {
 protected:
  Installation app_{KESTRIN_BINARY};
};

TEST_F(KestrinProcess, AnEmptyOrMissingSpoolFolderEndsTheQueueRunWithExitCode0) {
  EXPECT_EQ(app_.Run({"print"}), 0);
  std::filesystem::remove_all(app_.Spool());
  EXPECT_EQ(app_.Run({"print"}), 0);
  EXPECT_FALSE(std::filesystem::exists(app_.Spool())) << "the spool folder is never created";
  EXPECT_FALSE(std::filesystem::exists(app_.LogFile()));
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
  const std::set<std::string> before = app_.Waiting();

  EXPECT_EQ(app_.Run({"print"}), 0);
  EXPECT_EQ(app_.Waiting(), before);
  EXPECT_EQ(scratch.Names("app/PRINT/sub"), std::set<std::string>{"inner.txt"});
  EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(KestrinProcess, ASecondInstanceEndsAtOnceWithExitCode0TouchingNothing) {
  // Settings that would fail the run and a job waiting: neither is looked at.
  app_.WriteUserHive(std::string(kLoggingOn) + kSettingsWithoutCopies);
  app_.WriteJob("waiting.txt", kSomeTime);
  const int holder = app_.HoldLock();
  ASSERT_GE(holder, 0);
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"print"}, {}}) {
    EXPECT_EQ(app_.Run(arguments), 0);
  }
  EXPECT_EQ(app_.Waiting(), std::set<std::string>{"waiting.txt"});
  EXPECT_FALSE(std::filesystem::exists(app_.LogFile()));
  close(holder);
}

// No spooler leaves a folder under the lock's name: the run says so in the log and
// touches nothing, rather than end silently as a second instance would.
TEST_F(KestrinProcess, ALockNameTakenByAFolderIsReportedNotTakenForAnInstance) {
  app_.WriteUserHive(std::string(kLoggingOn) + kSettingsWithoutCopies);
  app_.WriteJob("waiting.txt", kSomeTime);
  std::filesystem::create_directory(app_.LockPath());
  EXPECT_EQ(app_.Run({"print"}), 1);
  EXPECT_NE(app_.Log().find("Exception EInOutError"), std::string::npos) << app_.Log();
  EXPECT_NE(app_.Log().find(app_.LockPath()), std::string::npos) << app_.Log();
  EXPECT_EQ(app_.Waiting(), std::set<std::string>{"waiting.txt"});
}

TEST_F(KestrinProcess, ARunEndingInAnExceptionExitsWith1AndFreesTheLock) {
  app_.WriteUserHive(std::string(kLoggingOn) + kSettingsWithoutCopies);
  app_.WriteJob("waiting.txt", kSomeTime);
  EXPECT_EQ(app_.Run({"print"}), 1);
  const int holder = app_.HoldLock();
  EXPECT_GE(holder, 0) << "the lock is free once the process has ended";
  close(holder);
  // The next start takes the lock again, so it fails the same way instead of
  // ending as a second instance.
  EXPECT_EQ(app_.Run({"print"}), 1);
  EXPECT_EQ(app_.Waiting(), std::set<std::string>{"waiting.txt"}) << "the settings fail before any job";
  const std::string entry = "Failed to get data for 'Copies'.";
  const std::string log = app_.Log();
  ASSERT_NE(log.find(entry), std::string::npos) << log;
  EXPECT_NE(log.find(entry, log.find(entry) + 1), std::string::npos) << "one entry per run";
}

TEST_F(KestrinProcess, PrintsTheJobsOldestFirstEachAsOneDocumentAndDeletesThem) {
  app_.WriteUserHive(kPrintToPdf);
  // The n-th oldest job holds n one-pixel pages, so the documents' page counts show
  // the order in which they were printed.
  const std::string onePixelPage("\0\0\0\0\x80", 5);
  app_.WriteJob("second", kSomeTime + 60, onePixelPage + onePixelPage);
  app_.WriteJob("third", kSomeTime + 120, onePixelPage + onePixelPage + onePixelPage);
  app_.WriteJob("first", kSomeTime, onePixelPage);
  app_.Scratch().ReadOnly("app/PRINT/kept");
  EXPECT_EQ(app_.Run({"print"}), 0);
  EXPECT_EQ(app_.Waiting(), std::set<std::string>{"kept"});
  const std::string pdfs = app_.PdfFolder().string() + "/";
  EXPECT_EQ(PdfPages(pdfs + "Varnholt.pdf"), 1);
  EXPECT_EQ(PdfPages(pdfs + "Varnholt (2).pdf"), 2);
  EXPECT_EQ(PdfPages(pdfs + "Varnholt (3).pdf"), 3);
}

TEST_F(KestrinProcess, AJobThatRaisesIsDeletedTheNextWaitsAndTheExitCodeIs1) {
  app_.WriteUserHive(std::string(kLoggingOn) + kPrintToPdf);
  // A raster page of 65536 x 65536 pixels is more than a page bitmap may take.
  app_.WriteJob("huge-page", kSomeTime, "\xFF\xFF\xFF\xFF");
  app_.WriteJob("next.txt", kSomeTime + 60);
  EXPECT_EQ(app_.Run({"print"}), 1);
  EXPECT_EQ(app_.Waiting(), std::set<std::string>{"next.txt"});
  EXPECT_NE(app_.Log().find("Exception EOutOfMemory"), std::string::npos) << app_.Log();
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
