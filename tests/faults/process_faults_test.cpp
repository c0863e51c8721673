// Process-level faults of the real kestrin binary, installed alone in a scratch folder
// and printing to the built-in "Print to PDF" printer in a private home: pages too
// large for memory, folders that cannot be written, a full disk, the registry file
// replaced during a run, a kill in the middle of a job, and spoolers started together.
//
// File systems with limits are small tmpfs mounts inside a mount namespace of this
// test process, so nothing outlives it; where the sandbox refuses them the test says
// so and is skipped. Address-space limits keep a regression in the page-size guard
// from taking the machine's memory.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <chrono>
#include <random>
#include <regex>
#include <thread>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Installation.h"
#include "support/Sanitizers.h"

namespace {

namespace fs = std::filesystem;

const long long kFirst = UtcSeconds(2024, 6, 1, 9);
const long long kLater = UtcSeconds(2024, 6, 1, 10);
constexpr rlim_t kAddressSpace = rlim_t{3} << 30;

const char* const kPrintToPdf =
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n\"Printer\"=\"Print to PDF\"\r\n\"Copies\"=dword:00000001\r\n\r\n";

struct LogEntry {
  std::string className, message;
};

// The size bytes of a raster page of width x height pixels.
std::string PageHeader(int width, int height) {
  const int x = width - 1, y = height - 1;
  return {static_cast<char>(x & 0xFF), static_cast<char>(x >> 8), static_cast<char>(y & 0xFF), static_cast<char>(y >> 8)};
}

// A raster page of random pixels: it compresses to nothing smaller than itself.
std::string RandomPage(int width, int height) {
  std::mt19937 random(42);
  std::string page = PageHeader(width, height);
  const std::size_t bytes = (static_cast<std::size_t>(width) * height + 7) / 8;
  for (std::size_t i = 0; i < bytes; ++i) page += static_cast<char>(random() & 0xFF);
  return page;
}

class ProcessFaults : public ::testing::Test {
 protected:
  // Mounts made by this process stay in its own mount namespace and vanish with it.
  static void SetUpTestSuite() {
    mountsAllowed_ = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }

  void SetUp() override {
    if (kAddressSanitizer)
      GTEST_SKIP() << "every run here is limited to " << (kAddressSpace >> 30)
                   << " GiB of address space, and AddressSanitizer's shadow memory alone reserves terabytes";
    app_.WriteUserHive(std::string(kLoggingOn) + kPrintToPdf);
    pdf_ = app_.PdfFolder().string();
  }
  void TearDown() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
  }

  // A tmpfs of `options` over `folder` (created when missing); false when refused.
  bool Mount(const std::string& folder, const std::string& options) {
    fs::create_directories(folder);
    if (!mountsAllowed_ || mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounts_.push_back(folder);
    return true;
  }
  bool RemountReadOnly(const std::string& folder) {
    return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

  // No CUPS scheduler answers here: only the built-in printer is listed.
  Installation::Environment Environment() const { return {app_.NoCupsServer()}; }

  // Starts a queue run with the address space limited, so that no fault of the program
  // can take more than kAddressSpace of the machine's memory.
  // A file-size limit, when given, applies to the run as well.
  pid_t Start(rlim_t fileSize = RLIM_INFINITY) {
    rlimit savedSpace{}, savedSize{};
    getrlimit(RLIMIT_AS, &savedSpace);
    getrlimit(RLIMIT_FSIZE, &savedSize);
    Lower(RLIMIT_AS, savedSpace, kAddressSpace);
    Lower(RLIMIT_FSIZE, savedSize, fileSize);
    const pid_t child = app_.Start({"print"}, Environment());
    setrlimit(RLIMIT_AS, &savedSpace);
    setrlimit(RLIMIT_FSIZE, &savedSize);
    return child;
  }
  int Run(rlim_t fileSize = RLIM_INFINITY) { return Installation::Wait(Start(fileSize)); }

  static void Lower(int resource, const rlimit& saved, rlim_t limit) {
    rlimit lowered = saved;
    lowered.rlim_cur = std::min(saved.rlim_max, limit);
    setrlimit(resource, &lowered);
  }

  std::set<std::string> Pdfs() const { return app_.PdfFiles(); }

  // Runs the child a millisecond at a time until Print to PDF has begun a document
  // (the child holds a file of the PDF folder open: the document, which has no name
  // yet) and holds it still there; false when the process ended first. The stepping
  // keeps a fast machine from finishing the document before the test acts on it.
  bool HoldAtDocument(pid_t child) const {
    return StepUntil(child, [this, child] { return HoldsFileIn(child, app_.PdfFolder().string() + "/"); });
  }

  static bool HoldsFileIn(pid_t process, const std::string& folder) {
    std::error_code gone;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", gone)) {
      if (fs::read_symlink(fd.path(), gone).string().starts_with(folder)) return true;
    }
    return false;
  }

  std::vector<LogEntry> LogEntries() const {
    const std::string log = app_.Log();
    // The printing failures are raised in the backend module, and the entry names it.
    static const std::regex entry(
        "Exception (\\w+) in module (?:kestrin|kestrin-backends\\.so) at [0-9A-F]{8,}\\.\r\n(.*)\r\n\r\n\r\n");
    std::vector<LogEntry> entries;
    for (std::sregex_iterator it(log.begin(), log.end(), entry), end; it != end; ++it)
      entries.push_back({(*it)[1], (*it)[2]});
    return entries;
  }

  // The log holds exactly one entry, of that class.
  void ExpectOneEntry(const std::string& className, const std::string& messagePattern) const {
    const std::vector<LogEntry> entries = LogEntries();
    ASSERT_EQ(entries.size(), 1u) << app_.Log();
    EXPECT_EQ(entries[0].className, className);
    EXPECT_TRUE(std::regex_match(entries[0].message, std::regex(messagePattern))) << entries[0].message;
  }

  void WriteWaitingJob() { app_.WriteJob("waiting.txt", kLater, "a job that waits\r\n"); }
  void ExpectWaitingJobUntouched() {
    ASSERT_TRUE(fs::exists(app_.Spool() / "waiting.txt"));
    EXPECT_EQ(app_.Waiting(), std::set<std::string>{"waiting.txt"});
    EXPECT_EQ(ReadFile(app_.Spool() / "waiting.txt"), "a job that waits\r\n");
  }

  static inline bool mountsAllowed_ = false;
  Installation app_{KESTRIN_BINARY};
  std::string pdf_;
  std::vector<std::string> mounts_;
};

TEST_F(ProcessFaults, PagesTooLargeForMemoryEndTheRunWithALoggedException) {
  const std::string huge = PageHeader(65536, 65536) + std::string(64, '\xAA');
  app_.WriteJob("huge.ras", kFirst, huge + huge + huge);
  WriteWaitingJob();
  EXPECT_EQ(Run(), 1);
  ExpectOneEntry("EOutOfMemory", "Raster page of 65536 x 65536 pixels exceeds the 256 MiB a page bitmap may take\\.");
  ExpectWaitingJobUntouched();
  EXPECT_EQ(Pdfs(), std::set<std::string>{"Varnholt.pdf"}) << "the document begun is ended";
}

// The largest page the limit lets through (65536 x 32768 pixels, 256 MiB) prints.
TEST_F(ProcessFaults, TheLargestPageWithinTheLimitPrints) {
  app_.WriteJob("largest.ras", kFirst, PageHeader(65536, 32768) + std::string(4096, '\x0F'));
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(app_.Waiting().empty());
  EXPECT_EQ(Pdfs(), std::set<std::string>{"Varnholt.pdf"});
  EXPECT_TRUE(LogEntries().empty()) << app_.Log();
}

TEST_F(ProcessFaults, APdfFolderThatCannotBeCreatedFailsTheJobAndKeepsTheOthers) {
  app_.Scratch().Write("home/PDF", "a file where the folder should be");
  app_.WriteJob("first.txt", kFirst, "hello\r\n");
  WriteWaitingJob();
  EXPECT_EQ(Run(), 1);
  ExpectOneEntry("ELinePrinter", "Unable to begin printing\\.");
  ExpectWaitingJobUntouched();
}

TEST_F(ProcessFaults, AReadOnlyPdfFolderFailsTheJobAndKeepsTheOthers) {
  if (!Mount(pdf_, "size=1m") || !RemountReadOnly(pdf_)) GTEST_SKIP() << "the sandbox allows no mounts";
  app_.WriteJob("first.ras", kFirst, RandomPage(8, 8));
  WriteWaitingJob();
  EXPECT_EQ(Run(), 1);
  ExpectOneEntry("EPrinter", "Cannot create a file in .*/home/PDF: Read-only file system\\.");
  ExpectWaitingJobUntouched();
  EXPECT_TRUE(Pdfs().empty());
}

TEST_F(ProcessFaults, AFullDiskFailsTheDocumentAndLeavesNoHalfPdf) {
  if (!Mount(pdf_, "size=64k")) GTEST_SKIP() << "the sandbox allows no tmpfs of a chosen size";
  app_.WriteJob("big.ras", kFirst, RandomPage(1200, 1200));
  WriteWaitingJob();
  EXPECT_EQ(Run(), 1);
  ExpectOneEntry("EPrinter", "Cannot write the PDF file in .*/home/PDF: No space left on device\\.");
  ExpectWaitingJobUntouched();
  EXPECT_TRUE(Pdfs().empty()) << "neither a finished nor a temporary file is left";
}

// A file-size limit (ulimit -f) is a full disk for the one file that reaches it.
TEST_F(ProcessFaults, AFileSizeLimitFailsTheDocumentLikeAFullDisk) {
  app_.WriteJob("big.ras", kFirst, RandomPage(1200, 1200));
  WriteWaitingJob();
  EXPECT_EQ(Run(64 * 1024), 1);
  ExpectOneEntry("EPrinter", "Cannot write the PDF file in .*/home/PDF: File too large\\.");
  ExpectWaitingJobUntouched();
  EXPECT_TRUE(Pdfs().empty()) << "neither a finished nor a temporary file is left";
}

// Job files that cannot be deleted print once, not at every run: each failed deletion
// is logged once, the files stay, and later runs leave them alone while unchanged.
TEST_F(ProcessFaults, ASpoolFolderThatCannotBeWrittenPrintsEachJobOnce) {
  if (!Mount(app_.Spool(), "size=1m")) GTEST_SKIP() << "the sandbox allows no mounts";
  app_.WriteJob("a.txt", kFirst, "first\r\n");
  app_.WriteJob("b.txt", kLater, "second\r\n");
  ASSERT_TRUE(RemountReadOnly(app_.Spool()));
  for (int run = 0; run < 3; ++run) EXPECT_EQ(Run(), 0) << "run " << run;
  EXPECT_EQ(Pdfs(), (std::set<std::string>{"Varnholt.pdf", "Varnholt (2).pdf"}));
  EXPECT_EQ(app_.Waiting(), (std::set<std::string>{"a.txt", "b.txt"}));
  const std::vector<LogEntry> entries = LogEntries();
  ASSERT_EQ(entries.size(), 2u) << app_.Log();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].className, "EInOutError");
    EXPECT_EQ(entries[i].message, "Cannot delete file \"" + (app_.Spool() / (i == 0 ? "a.txt" : "b.txt")).string() + "\".");
  }
}

// Without a record of what printed (here the user's state folder is a file), a job
// that cannot be deleted would print at every run: it is left waiting instead, and
// each run says why once. Once the record can be kept again, each job prints once.
TEST_F(ProcessFaults, JobsThatCanNeitherBeDeletedNorRememberedWaitUnprinted) {
  if (!Mount(app_.Spool(), "size=1m")) GTEST_SKIP() << "the sandbox allows no mounts";
  app_.WriteJob("a.txt", kFirst, "first\r\n");
  app_.WriteJob("b.txt", kLater, "second\r\n");
  ASSERT_TRUE(RemountReadOnly(app_.Spool()));
  const fs::path state = app_.Root() / "home/.local/state/quillon";
  app_.Scratch().Write("home/.local/state/quillon", "not a folder");
  for (int run = 0; run < 3; ++run) EXPECT_EQ(Run(), 0) << "run " << run;
  EXPECT_TRUE(Pdfs().empty());
  EXPECT_EQ(app_.Waiting(), (std::set<std::string>{"a.txt", "b.txt"}));
  const std::vector<LogEntry> entries = LogEntries();
  ASSERT_EQ(entries.size(), 3u) << app_.Log();
  for (const LogEntry& entry : entries) {
    EXPECT_EQ(entry.className, "EInOutError");
    EXPECT_EQ(entry.message, "Cannot keep the record of printed jobs: \"" + state.string() +
                                 "\": Not a directory. Jobs whose files cannot be deleted are left unprinted.");
  }

  fs::remove(state);
  for (int run = 0; run < 2; ++run) EXPECT_EQ(Run(), 0) << "run " << run;
  EXPECT_EQ(Pdfs(), (std::set<std::string>{"Varnholt.pdf", "Varnholt (2).pdf"}));
}

// The settings are read once, when the run starts: a registry file replaced during the
// run (here by one that would fail the run) changes nothing in it, is left as it was
// put there, and is what the next run reads.
TEST_F(ProcessFaults, ARegistryFileReplacedDuringARunTakesEffectAtTheNextRun) {
  app_.WriteJob("slow.ras", kFirst, PageHeader(16384, 16384) + std::string(4096, '\x55'));
  app_.WriteJob("after.txt", kLater, "after\r\n");
  const pid_t child = Start();
  ASSERT_TRUE(HoldAtDocument(child));
  const std::string replacement = "Windows Registry Editor Version 5.00\r\n\r\n" + std::string(kLoggingOn) +
                                  kSettingsWithoutCopies;
  const std::string user = app_.Scratch() / "config/quillon/user.reg";
  app_.Scratch().Write("config/quillon/user.reg.new", replacement);
  fs::rename(user + ".new", user);
  kill(child, SIGCONT);

  EXPECT_EQ(Installation::Wait(child), 0);
  EXPECT_TRUE(app_.Waiting().empty());
  EXPECT_EQ(Pdfs().size(), 2u);
  EXPECT_EQ(ReadFile(user), replacement);

  app_.WriteJob("next.txt", kLater, "next\r\n");
  EXPECT_EQ(Run(), 1);
  ExpectOneEntry("ERegistryException", "Failed to get data for 'Copies'\\.");
  EXPECT_EQ(app_.Waiting(), std::set<std::string>{"next.txt"});
}

// Killed in the middle of a document, the job stays for the next run, and the
// document being written leaves no file, finished or temporary.
TEST_F(ProcessFaults, AJobKilledMidwayPrintsAgainInTheNextRun) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    app_.WriteJob("slow.ras", kFirst, PageHeader(16384, 16384) + std::string(4096, '\x55'));
    const pid_t child = Start();
    ASSERT_TRUE(HoldAtDocument(child));
    kill(child, signal);
    kill(child, SIGCONT);
    EXPECT_EQ(Installation::Wait(child), 128 + signal);
    EXPECT_EQ(app_.Waiting(), std::set<std::string>{"slow.ras"}) << "nothing is lost";
    EXPECT_TRUE(Pdfs().empty()) << "no finished or temporary PDF";

    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(app_.Waiting().empty());
    EXPECT_EQ(Pdfs(), std::set<std::string>{"Varnholt.pdf"});
    EXPECT_TRUE(LogEntries().empty()) << app_.Log();
    fs::remove(app_.PdfFolder() / "Varnholt.pdf");
  }
}

// Two spoolers released at the same instant: one takes the lock and prints the job,
// the other ends at once; the job is printed exactly once.
TEST_F(ProcessFaults, TwoSpoolersStartedTogetherPrintEachJobOnce) {
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    app_.WriteJob("job.txt", kFirst, "round " + std::to_string(round) + "\r\n");
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t children[2];
    for (pid_t& child : children) {
      child = fork();
      if (child == 0) {
        close(gate[1]);
        char byte;
        (void)!read(gate[0], &byte, 1);  // returns when the gate closes
        _exit(Installation::Wait(Start()));
      }
    }
    close(gate[0]);
    close(gate[1]);
    int codes[2];
    for (int i = 0; i < 2; ++i) codes[i] = Installation::Wait(children[i]);
    ASSERT_EQ(codes[0], 0);
    ASSERT_EQ(codes[1], 0);
    ASSERT_TRUE(app_.Waiting().empty());
    ASSERT_EQ(Pdfs().size(), static_cast<std::size_t>(round + 1)) << "one document per round";
  }
  EXPECT_TRUE(LogEntries().empty()) << app_.Log();
}

}  // namespace
