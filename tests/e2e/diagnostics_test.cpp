// The exception log of the real kestrin binary, run from a folder of its own so that
// its log lands there, with its registry hives in temporary XDG folders.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/Files.h"
#include "support/Installation.h"

namespace {

namespace fs = std::filesystem;

// Set under the Debug key, this value turns the exception log on; a user-hive value takes
// precedence over the machine hive's, as the machine-hive test shows.
constexpr const char* kLoggingOn = "\"ExceptionLogging\"=dword:00000001\r\n";
constexpr const char* kLoggingOff = "\"ExceptionLogging\"=dword:00000000\r\n";
// Printer settings without "Copies": loading them fails in every queue run.
constexpr const char* kSettingsWithoutCopies =
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n\"Printer\"=\"Print to PDF\"\r\n\r\n";

// A regular expression, not a literal: the address is eight hex digits and the dots are escaped.
// MatchesRegex must match the whole log, so the log holds exactly this entry, ending in a line
// break and two blank lines.
const char* const kMissingCopiesEntry =
    "Exception ERegistryException in module kestrin at [0-9A-F]{8}\\.\r\n"
    "Failed to get data for 'Copies'\\.\r\n\r\n\r\n";

class DiagnosticsEndToEnd : public testing::Test {
 protected:
  void SetUserHive(const std::string& debugValues, const std::string& otherKeys) {
    // The other keys come first so that `debugValues` lands under the Debug header; an empty
    // `debugValues` leaves the Debug key with no value.
    sandbox_.WriteUserHive(otherKeys + "[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\r\n" + debugValues);
  }
  void SetMachineHive(const std::string& debugValues) {
    sandbox_.WriteMachineHive("[HKEY_LOCAL_MACHINE\\Software\\Quillon\\Debug]\r\n" + debugValues);
  }

  // Runs the binary with its hives, home, lock folder and an offscreen display here.
  int Run(const std::vector<std::string>& arguments) { return sandbox_.Run(arguments); }

  fs::path Log() const { return sandbox_.LogFile(); }

  Installation sandbox_;
  // Initialised from `sandbox_`, which is declared first and so is already constructed.
  const fs::path root_ = sandbox_.Root();
};

TEST_F(DiagnosticsEndToEnd, MissingCopiesGivesTheTwoLineEntryAndExitCodeOne) {
  SetUserHive(kLoggingOn, kSettingsWithoutCopies);
  EXPECT_EQ(Run({"spool"}), 1);
  EXPECT_THAT(ReadFile(Log()), testing::MatchesRegex(kMissingCopiesEntry));
}

TEST_F(DiagnosticsEndToEnd, EntriesAreAppendedAndEarlierOnesKept) {
  SetUserHive(kLoggingOn, kSettingsWithoutCopies);
  // Text that is already in the log must survive, and each of the two failing runs must add one
  // more entry after it.
  WriteFile(Log(), "an earlier entry\r\n\r\n\r\n");
  EXPECT_EQ(Run({"spool"}), 1);
  EXPECT_EQ(Run({"spool"}), 1);
  EXPECT_THAT(ReadFile(Log()), testing::MatchesRegex(std::string("an earlier entry\r\n\r\n\r\n") +
                                                     kMissingCopiesEntry + kMissingCopiesEntry));
}

// The user hive's "off" outweighs the machine hive's "on", so no log file is made at all.
TEST_F(DiagnosticsEndToEnd, SwitchOffCreatesNoLog) {
  SetUserHive(kLoggingOff, kSettingsWithoutCopies);
  SetMachineHive(kLoggingOn);
  EXPECT_EQ(Run({"spool"}), 1);
  EXPECT_FALSE(fs::exists(Log()));
}

TEST_F(DiagnosticsEndToEnd, MachineHiveDecidesWhenUserHasNoValue) {
  // The user's Debug key exists but is empty, so the machine hive's value is used.
  SetUserHive("", kSettingsWithoutCopies);
  SetMachineHive(kLoggingOn);
  EXPECT_EQ(Run({"spool"}), 1);
  EXPECT_THAT(ReadFile(Log()), testing::MatchesRegex(kMissingCopiesEntry));
}

TEST_F(DiagnosticsEndToEnd, LogTakesTheExecutablesNameWithItsExtensionReplaced) {
  fs::remove(sandbox_.Program());
  sandbox_.InstallProgramAs("spooler.bin");
  SetUserHive(kLoggingOn, kSettingsWithoutCopies);
  EXPECT_EQ(Run({"spool"}), 1);
  EXPECT_THAT(ReadFile(sandbox_.Program().parent_path() / "spooler.log"),
              testing::StartsWith("Exception ERegistryException in module spooler.bin at "));
  // The ".bin" extension is replaced rather than kept, so "spooler.bin.log" must not appear.
  EXPECT_FALSE(fs::exists(sandbox_.Program().parent_path() / "spooler.bin.log"));
}

TEST_F(DiagnosticsEndToEnd, LinkedLogOutsideTheFolderIsNotWritten) {
  SetUserHive(kLoggingOn, kSettingsWithoutCopies);
  WriteFile(root_ / "elsewhere.txt", "untouched");
  // The log path is a link to a file outside the folder; that file's text must come out unchanged.
  fs::create_symlink(root_ / "elsewhere.txt", Log());
  EXPECT_EQ(Run({"spool"}), 1);
  EXPECT_EQ(ReadFile(root_ / "elsewhere.txt"), "untouched");
}

TEST_F(DiagnosticsEndToEnd, CleanRunWritesNoEntry) {
  // No printer settings are stored at all, so they load, the run succeeds and no log is created.
  SetUserHive(kLoggingOn, "");
  EXPECT_EQ(Run({"spool"}), 0);
  EXPECT_FALSE(fs::exists(Log()));
}

}  // namespace
