// The routes into the exception log, watched from outside: a probe program with the
// diagnostics routes runs from a folder of its own, so its log lands beside it.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/RegistryScratch.h"
#include "support/ScratchFolder.h"
#include "support/Wine.h"

namespace {

namespace fs = std::filesystem;

// The probe's file name, as the entries name its module: "diagnostics_probe", with
// ".exe" on Windows; and the same as a pattern.
const std::string kProbeFile = fs::path(DIAGNOSTICS_PROBE).filename().string();
const std::string kProbe = std::regex_replace(kProbeFile, std::regex("\\."), "\\.");

constexpr const char* kLoggingOn = "\"ExceptionLogging\"=dword:00000001";
constexpr const char* kLoggingOff = "\"ExceptionLogging\"=dword:00000000";

class RoutesTest : public testing::Test {
 protected:
  RoutesTest() {
    fs::create_directories(dir_.Path() / "bin");
    fs::copy_file(DIAGNOSTICS_PROBE, probe_);
    hives_.SetUserDebugValues(kLoggingOn);
  }

  // The probe reads the hives that RegistryScratch points the environment at.
  int Run(const std::vector<std::string>& arguments) { return RunProgram(probe_, arguments); }

  std::string Log() const { return ReadFile(log_); }
  bool LogExists() const { return fs::exists(log_); }
  std::string Job() const { return WriteJob(), job_; }
  void WriteJob() const { WriteFile(job_, "job bytes"); }

  ScratchFolder dir_;
  RegistryScratch hives_;
  std::string probe_ = dir_ / ("bin/" + kProbeFile);
  std::string log_ = dir_ / "bin/diagnostics_probe.log";
  std::string job_ = dir_ / "PRINT/job.bin";
};

const char* const kAddress = "[0-9A-F]{8,16}";

// GoogleTest's own regular expressions are the simple kind on Windows; std::regex reads
// these patterns alike on both systems.
MATCHER_P(MatchesPattern, pattern, "matches the pattern " + testing::PrintToString(pattern)) {
  return std::regex_match(arg, std::regex(pattern));
}

std::string EntryPattern(const std::string& className, const std::string& module,
                         const std::string& message) {
  return "Exception " + className + " in module " + module + " at " + kAddress + "\\.\r\n" +
         message + "\r\n\r\n\r\n";
}

TEST_F(RoutesTest, TopLevelWritesTheExactEntryAndEndsWithOne) {
  EXPECT_EQ(Run({"raise"}), 1);
  EXPECT_THAT(Log(), MatchesPattern(EntryPattern(
                         "ERegistryException", kProbe,
                         "Failed to get data for 'Copies'\\.")));
}

TEST_F(RoutesTest, EntriesAreAppendedToAnExistingLog) {
  WriteFile(log_, "earlier\r\n");
  EXPECT_EQ(Run({"raise"}), 1);
  EXPECT_EQ(Run({"raise-std"}), 1);
  EXPECT_THAT(Log(), MatchesPattern(
                         "earlier\r\n" +
                         EntryPattern("ERegistryException", kProbe, ".*") +
                         "Exception std::out_of_range in module " + kProbe + " at 00000000\\.\r\n"
                         "\r\n\r\n\r\n"));
}

TEST_F(RoutesTest, SwitchOffCreatesNoLog) {
  hives_.SetUserDebugValues(kLoggingOff);
  EXPECT_EQ(Run({"raise"}), 1);
  EXPECT_EQ(Run({"window"}), 0);
  EXPECT_EQ(Run({"segv", Job()}), 1);
  EXPECT_FALSE(fs::exists(job_));
  EXPECT_FALSE(LogExists());
}

TEST_F(RoutesTest, NormalEndWritesNothing) {
  EXPECT_EQ(Run({"ok"}), 0);
  EXPECT_FALSE(LogExists());
}

// Exceptions escaping a window message are reported and the program goes on: both
// messages are reported and the run still ends normally.
TEST_F(RoutesTest, WindowMessageRouteReportsAndGoesOn) {
  EXPECT_EQ(Run({"window"}), 0);
  const std::string entry = EntryPattern("EPrinter", kProbe, "Printer index out of range\\.");
  EXPECT_THAT(Log(), MatchesPattern(entry + entry));
}

TEST_F(RoutesTest, ShutDownRouteReportsAndEndsWithOne) {
  EXPECT_EQ(Run({"shutdown"}), 1);
  EXPECT_THAT(Log(), MatchesPattern(EntryPattern("EPrinter", kProbe,
                                                       "Printer shut-down failed\\.")));
}

// Processor faults: the entry names the run time's class and the fault, the job file
// registered for the fault is gone, and the next run is not affected.
struct FaultCase {
  const char* mode;
  const char* className;
  std::string message;  // pattern of the message line
};

const FaultCase kFaults[] = {
    {"segv", "EAccessViolation",
     "Access violation at address [0-9A-F]{8,16} in module '" + kProbe + "'\\. "
     "Access of address 00000000\\."},
    {"overflow", "EAccessViolation",
     "Access violation at address [0-9A-F]{8,16} in module '" + kProbe + "'\\. "
     "Access of address [0-9A-F]{8,16}\\."},
    {"divide", "EDivByZero",
     "Division by zero at address [0-9A-F]{8,16} in module '" + kProbe + "'\\."},
    {"trap", "EPrivilege",
     "Illegal instruction at address [0-9A-F]{8,16} in module '" + kProbe + "'\\."},
    {"abort", "EExternalException",
     "Abnormal program termination at address [0-9A-F]{8,16} in module '[^']+'\\."},
#ifndef _WIN32
    // Windows has no bus error that a program could cause on purpose.
    {"bus", "EAccessViolation",
     "Bus error at address [0-9A-F]{8,16} in module '[^']+'\\. Access of address 00000000\\."},
#endif
};

class FaultRouteTest : public RoutesTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultRouteTest, LogsDeletesTheJobAndEndsWithOne) {
  if (std::string(GetParam().mode) == "overflow" && RunningUnderWine()) {
    GTEST_SKIP() << "Wine ends a process whose stack overflows without running its exception filter; "
                    "Windows runs the filter on the stack that SetThreadStackGuarantee keeps back";
  }
  EXPECT_EQ(Run({GetParam().mode, Job()}), 1);
  EXPECT_FALSE(fs::exists(job_));
  EXPECT_THAT(Log(), MatchesPattern("Exception " + std::string(GetParam().className) +
                                           " in module [^ ]+ at " + kAddress + "\\.\r\n" +
                                           GetParam().message + "\r\n\r\n\r\n"));
  const std::string first = Log();
  EXPECT_EQ(Run({"ok", Job()}), 0);
  EXPECT_TRUE(fs::exists(job_));
  EXPECT_EQ(Log(), first);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultRouteTest, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                           return std::string(info.param.mode);
                         });

TEST_F(RoutesTest, FaultWithoutRegisteredJobStillEndsWithOne) {
  WriteJob();
  EXPECT_EQ(Run({"segv"}), 1);
  EXPECT_TRUE(fs::exists(job_));
  EXPECT_THAT(Log(), testing::StartsWith("Exception EAccessViolation in module " + kProbeFile + " at "));
}

}  // namespace
