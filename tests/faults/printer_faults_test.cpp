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
};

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
  if (c.failing) device.FailOn(*c.failing);

  EXPECT_EQ(RunProgramBlock(ProcessSpool), c.exitCode);

  EXPECT_FALSE(std::filesystem::exists(job)) << "the job's file goes whatever its outcome";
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

// Another process removes the job file between the pick and the print. The queue's
// print step stands in for that process: it removes the file, then prints as usual.
TEST_F(PrinterFaults, AJobFileRemovedBetweenPickAndPrintFailsWithAFileOpenError) {
  for (const Kind kind : {Kind::Text, Kind::Raster}) {
    const bool text = kind == Kind::Text;
    SCOPED_TRACE(text ? "text" : "raster");
    std::filesystem::remove(LogFilePath());
    const std::string extension = text ? ".txt" : ".job";
    scratch_.Folder("PRINT");
    const std::string job = scratch_.Write("PRINT/job" + extension, text ? kTextJob : kRasterJob);
    ScratchFolder::SetLastWriteTime(job, kJobTime);
    const std::string waiting = scratch_.Write("PRINT/waiting" + extension, "waits");
    ScratchFolder::SetLastWriteTime(waiting, kWaitingTime);
    const SpoolActions real = DefaultSpoolActions();
    const auto removeFirst = [](const std::function<void(const std::string&)>& print) {
      return [print](const std::string& path) {
        std::filesystem::remove(path);
        print(path);
      };
    };
    actions_->printTextJob = removeFirst(real.printTextJob);
    actions_->printRasterJob = removeFirst(real.printRasterJob);
    RecordingDevice& device = InstallRecordingDevice();

    EXPECT_EQ(RunProgramBlock(ProcessSpool), 1);
    EXPECT_TRUE(std::filesystem::exists(waiting));
    // A raster job has begun its document before it opens the file, and ends it with
    // its one empty page; a text job opens the file before it begins one.
    ASSERT_EQ(device.Documents().size(), text ? 0u : 1u);
    if (!text) {
      EXPECT_TRUE(device.Documents().front().ended);
      EXPECT_EQ(device.Documents().front().pages.size(), 1u);
    }
    std::smatch entry;
    const std::string log = ReadFile(LogFilePath());
    ASSERT_TRUE(std::regex_match(log, entry, std::regex("Exception EFOpenError in module \\S+ at [0-9A-F]{8,}\\.\r\n(.*)\r\n\r\n\r\n")))
        << log;
    EXPECT_EQ(entry[1], "Cannot open file \"" + job + "\". No such file or directory.");
    std::filesystem::remove(waiting);
  }
}

INSTANTIATE_TEST_SUITE_P(EachOperation, PrinterFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
