// A printer failure at each printer operation in turn, for both job kinds, through the
// real queue run over a real spool folder and the program block's top-level handler:
// where the document ends, which files go, the exit code, and the exact log entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

#include "diagnostics/ExceptionLog.h"
#include "diagnostics/TopLevel.h"
#include "diagnostics/uQuillon.h"
#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"
#include "spooler/SpoolQueue.h"
#include "support/Files.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedSpoolActions.h"
#include "support/ScratchFolder.h"

namespace {

using Op = RecordingDevice::Op;

enum class Kind { Text, Raster };

struct FaultCase {
  const char* name;
  Kind kind;
  std::optional<Op> failing;  // nullopt: the system has no printer at all
  int exitCode;
  const char* className;  // of the log entry; the exit code 0 cases write none
  const char* message;    // the entry's second line
  int documents;          // documents begun (the job's, and the waiting job's after a clean run)
  bool jobDocumentEnded;
  int jobPages;
  RecordingDevice::FailWith failure = RecordingDevice::FailWith::EPrinterError;
  bool jobKept = false;  // the printing system took no document: the job's file stays
};

constexpr auto kOutOfMemory = RecordingDevice::FailWith::OutOfMemory;
constexpr auto kUnavailable = RecordingDevice::FailWith::Unavailable;

// A text job of two pages (a form-feed line between its two lines) and a raster job of
// two 3 x 3 pages: each job asks for a new page exactly once.
const std::string kTextJob = "first line\r\n\f\r\nsecond line\r\n";
const std::string kRasterJob = std::string("\x02\x00\x02\x00\xA5\x80", 6) + std::string("\x02\x00\x02\x00\xFF\x80", 6);

const FaultCase kCases[] = {
    {"RasterNoPrinter", Kind::Raster, std::nullopt, 1, "EPrinter", "There is no default printer currently selected.", 0, false, 0},
    {"RasterBeginDoc", Kind::Raster, Op::BeginDoc, 1, "EPrinter", "Injected failure in BeginDoc.", 0, false, 0},
    {"RasterNewPage", Kind::Raster, Op::NewPage, 1, "EPrinter", "Injected failure in NewPage.", 1, true, 1},
    {"RasterTextOut", Kind::Raster, Op::TextOut, 0, "", "", 2, true, 2},
    {"RasterTextWidth", Kind::Raster, Op::TextWidth, 0, "", "", 2, true, 2},
    {"RasterDeviceCaps", Kind::Raster, Op::DeviceCaps, 1, "EPrinter", "Injected failure in DeviceCaps.", 1, true, 1},
    {"RasterEndDoc", Kind::Raster, Op::EndDoc, 1, "EPrinter", "Injected failure in EndDoc.", 1, false, 2},
    {"TextNoPrinter", Kind::Text, std::nullopt, 1, "EPrinter", "There is no default printer currently selected.", 0, false, 0},
    {"TextBeginDoc", Kind::Text, Op::BeginDoc, 1, "ELinePrinter", "Unable to begin printing.", 0, false, 0},
    {"TextNewPage", Kind::Text, Op::NewPage, 1, "ELinePrinter", "Unable to print a new page.", 1, true, 1},
    // Drawing and measuring failures are swallowed by the line printer, and its
    // geometry falls back to fixed values: the jobs print.
    {"TextTextOut", Kind::Text, Op::TextOut, 0, "", "", 2, true, 2},
    {"TextTextWidth", Kind::Text, Op::TextWidth, 0, "", "", 2, true, 2},
    {"TextDeviceCaps", Kind::Text, Op::DeviceCaps, 0, "", "", 2, true, 2},
    {"TextEndDoc", Kind::Text, Op::EndDoc, 1, "ELinePrinter", "Unable to finish printing.", 1, false, 2},
    // Running out of memory is never swallowed, nor turned into a printer failure: the
    // job fails with it wherever it happens, even where a printer failure is tolerated.
    {"TextTextOutOutOfMemory", Kind::Text, Op::TextOut, 1, "EOutOfMemory", "Out of memory.", 1, true, 1, kOutOfMemory},
    {"TextSetBkModeOutOfMemory", Kind::Text, Op::SetBkMode, 1, "EOutOfMemory", "Out of memory.", 1, true, 1, kOutOfMemory},
    {"TextTextWidthOutOfMemory", Kind::Text, Op::TextWidth, 1, "EOutOfMemory", "Out of memory.", 1, true, 1, kOutOfMemory},
    {"TextDeviceCapsOutOfMemory", Kind::Text, Op::DeviceCaps, 1, "EOutOfMemory", "Out of memory.", 0, false, 0, kOutOfMemory},
    {"TextTextMetricsOutOfMemory", Kind::Text, Op::TextMetrics, 1, "EOutOfMemory", "Out of memory.", 1, false, 1, kOutOfMemory},
    {"TextBeginDocOutOfMemory", Kind::Text, Op::BeginDoc, 1, "EOutOfMemory", "Out of memory.", 0, false, 0, kOutOfMemory},
    {"TextNewPageOutOfMemory", Kind::Text, Op::NewPage, 1, "EOutOfMemory", "Out of memory.", 1, true, 1, kOutOfMemory},
    {"TextEndDocOutOfMemory", Kind::Text, Op::EndDoc, 1, "EOutOfMemory", "Out of memory.", 1, false, 2, kOutOfMemory},
    // The printing system took no document (it cannot be reached, or takes no job
    // now, or the printer went since the settings): the job's file stays for the next
    // run, and the line printer passes the reason on unchanged.
    {"RasterSelectPrinterUnavailable", Kind::Raster, Op::SelectPrinter, 1, "EPrinterUnavailable",
     "Injected failure in SelectPrinter.", 0, false, 0, kUnavailable, true},
    {"RasterBeginDocUnavailable", Kind::Raster, Op::BeginDoc, 1, "EPrinterUnavailable", "Injected failure in BeginDoc.",
     0, false, 0, kUnavailable, true},
    {"RasterNewPageUnavailable", Kind::Raster, Op::NewPage, 1, "EPrinterUnavailable", "Injected failure in NewPage.", 1,
     true, 1, kUnavailable, true},
    {"RasterEndDocUnavailable", Kind::Raster, Op::EndDoc, 1, "EPrinterUnavailable", "Injected failure in EndDoc.", 1,
     false, 2, kUnavailable, true},
    {"TextSelectPrinterUnavailable", Kind::Text, Op::SelectPrinter, 1, "EPrinterUnavailable",
     "Injected failure in SelectPrinter.", 0, false, 0, kUnavailable, true},
    {"TextBeginDocUnavailable", Kind::Text, Op::BeginDoc, 1, "EPrinterUnavailable", "Injected failure in BeginDoc.", 0,
     false, 0, kUnavailable, true},
    {"TextNewPageUnavailable", Kind::Text, Op::NewPage, 1, "EPrinterUnavailable", "Injected failure in NewPage.", 1,
     true, 1, kUnavailable, true},
    {"TextEndDocUnavailable", Kind::Text, Op::EndDoc, 1, "EPrinterUnavailable", "Injected failure in EndDoc.", 1, false,
     2, kUnavailable, true},
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const long long kJobTime = UtcSeconds(2024, 5, 1, 10);
const long long kWaitingTime = UtcSeconds(2024, 5, 1, 11);

class PrinterFaults : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    environment_.Set("XDG_CONFIG_HOME", scratch_.Folder("config"));
    environment_.Set("XDG_CONFIG_DIRS", scratch_.Folder("xdg"));
    actions_->executablePath = [this] { return scratch_ / "kestrin"; };
    SetExceptionLoggingForTesting(true);
    std::filesystem::remove(LogFilePath());
  }
  void TearDown() override {
    SetExceptionLoggingForTesting(false);
    std::filesystem::remove(LogFilePath());
    FreePrinter();
  }

  ScratchFolder scratch_;
  ScopedEnvironment environment_;
  ScopedSpoolActions actions_;
};

TEST_P(PrinterFaults, EndAsTheirOperationDemands) {
  const FaultCase& c = GetParam();
  const bool text = c.kind == Kind::Text;
  const std::string extension = text ? ".txt" : ".job";
  const std::string& bytes = text ? kTextJob : kRasterJob;
  scratch_.Folder("PRINT");
  const std::string job = scratch_.Write("PRINT/job" + extension, bytes);
  ScratchFolder::SetLastWriteTime(job, kJobTime);
  // A younger job of the same kind, which a clean run prints as well and a failing
  // one leaves alone, and an ineligible file that no run touches.
  const std::string waiting = scratch_.Write("PRINT/waiting" + extension, bytes);
  ScratchFolder::SetLastWriteTime(waiting, kWaitingTime);
  const auto waitingTime = std::filesystem::last_write_time(waiting);
  const std::string readOnly = scratch_.ReadOnly("PRINT/read-only.txt");

  RecordingDeviceConfig config;
  if (!c.failing) {
    config.printers.clear();
    config.default_printer = -1;
  }
  RecordingDevice& device = InstallRecordingDevice(config);
  if (c.failing) device.FailOn(*c.failing, 0, c.failure);

  EXPECT_EQ(RunProgramBlock(ProcessSpool), c.exitCode);

  if (c.jobKept)
    EXPECT_EQ(ReadFile(job), bytes) << "the job's file stays as it was";
  else
    EXPECT_FALSE(std::filesystem::exists(job)) << "the job's file goes whatever else its outcome";
  EXPECT_EQ(std::filesystem::exists(waiting), c.exitCode != 0);
  if (c.exitCode != 0) {
    EXPECT_EQ(ReadFile(waiting), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(waiting), waitingTime);
  }
  EXPECT_TRUE(std::filesystem::exists(readOnly));

  ASSERT_EQ(static_cast<int>(device.Documents().size()), c.documents);
  if (c.documents > 0) {
    const RecordingDevice::Document& document = device.Documents().front();
    EXPECT_EQ(document.title, "Varnholt");
    EXPECT_EQ(document.orientation, text ? poPortrait : poLandscape);
    EXPECT_EQ(document.ended, c.jobDocumentEnded);
    EXPECT_EQ(static_cast<int>(document.pages.size()), c.jobPages);
  }

  const std::string log = ReadFile(LogFilePath());
  if (c.exitCode == 0) {
    EXPECT_FALSE(std::filesystem::exists(LogFilePath())) << log;
    return;
  }
  // The entry's two lines, then the two empty lines that close every entry.
  std::smatch entry;
  ASSERT_TRUE(std::regex_match(log, entry, std::regex("Exception (\\w+) in module (\\S+) at [0-9A-F]{8,}\\.\r\n(.*)\r\n\r\n\r\n")))
      << "exactly one entry: " << log;
  EXPECT_EQ(entry[1], c.className);
  EXPECT_EQ(entry[2], ExecutableFileName());
  EXPECT_EQ(entry[3], c.message);
}

// Another process removes the job file. After the queue has opened it, the job still
// prints all of it: the queue reads each job through the one open it checked (as a
// system with share modes would refuse the removal). Before the open, between the
// listing and the pick, there is no job any more: nothing prints for it and the
// waiting job follows, with nothing to report.
TEST_F(PrinterFaults, AJobFileRemovedByAnotherProcessPrintsWholeOrNotAtAll) {
  for (const Kind kind : {Kind::Text, Kind::Raster}) {
    for (const bool afterTheOpen : {true, false}) {
      const bool text = kind == Kind::Text;
      SCOPED_TRACE(std::string(text ? "text" : "raster") + (afterTheOpen ? ", after the open" : ", before the open"));
      std::filesystem::remove(LogFilePath());
      const std::string extension = text ? ".txt" : ".job";
      const std::string& bytes = text ? kTextJob : kRasterJob;
      scratch_.Folder("PRINT");
      const std::string job = scratch_.Write("PRINT/job" + extension, bytes);
      ScratchFolder::SetLastWriteTime(job, kJobTime);
      ScratchFolder::SetLastWriteTime(scratch_.Write("PRINT/waiting" + extension, bytes), kWaitingTime);
      const SpoolActions real = DefaultSpoolActions();
      const auto removeFirst = [job](const std::function<void(const std::string&)>& print) {
        return [job, print](const std::string& path) {
          std::filesystem::remove(job);
          print(path);
        };
      };
      if (afterTheOpen) {
        actions_->printTextJob = removeFirst(real.printTextJob);
        actions_->printRasterJob = removeFirst(real.printRasterJob);
      } else {
        actions_->openJobFile = [job, real](const std::string& path, const TFileIdentity& listed) {
          std::filesystem::remove(job);
          return real.openJobFile(path, listed);
        };
      }
      RecordingDevice& device = InstallRecordingDevice();

      EXPECT_EQ(RunProgramBlock(ProcessSpool), 0);
      EXPECT_TRUE(scratch_.Names("PRINT").empty());
      ASSERT_EQ(device.Documents().size(), afterTheOpen ? 2u : 1u);
      for (const auto& document : device.Documents()) EXPECT_EQ(document.pages.size(), 2u) << "every page";
      EXPECT_EQ(ReadFile(LogFilePath()), "");
      *actions_ = DefaultSpoolActions();
      actions_->executablePath = [this] { return scratch_ / "kestrin"; };
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachOperation, PrinterFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
