// The spool folder and the log's path from Windows paths: drive letters, server shares
// and backslashes.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/ExceptionLog.h"
#include "platform/system/ModulePath.h"
#include "platform/PathUtils.h"
#include "spooler/SpoolQueue.h"

namespace {

class SpoolFolderWin32 : public testing::Test {
 protected:
  // Restores every queue action to its default, so a program path set by one test never reaches
  // the next.
  ~SpoolFolderWin32() override { SpoolQueueActions() = DefaultSpoolActions(); }
  void ProgramAt(const std::string& path) {
    // The path is captured by value, so the action stays valid after the caller's string is gone.
    SpoolQueueActions().executablePath = [path] { return path; };
  }
};

TEST_F(SpoolFolderWin32, IsPrintBesideTheProgram) {
  ProgramAt("C:\\App\\kestrin.exe");
  EXPECT_EQ(SpoolFolder(), "C:\\App\\PRINT\\");
  ProgramAt("\\\\server\\share\\kestrin.exe");
  EXPECT_EQ(SpoolFolder(), "\\\\server\\share\\PRINT\\");
  ProgramAt("C:kestrin.exe");
  EXPECT_ANY_THROW(SpoolFolder()) << "a path relative to a drive's current folder";
}

TEST(LogPathWin32, IsBesideTheProgramWithItsName) {
  EXPECT_EQ(ChangeFileExt("C:\\App\\kestrin.exe", ".log"), "C:\\App\\kestrin.log");
  // A dot in a folder name is no extension: the name has none, so ".log" is appended.
  EXPECT_EQ(ChangeFileExt("C:\\App.d\\kestrin", ".log"), "C:\\App.d\\kestrin.log");
  const std::string program = ExecutablePath();
  // The expected path drops the last four characters, the ".exe" of the running test program:
  // "C:\\App\\kestrin.exe" would give "C:\\App\\kestrin.log".
  EXPECT_EQ(LogFilePath(), program.substr(0, program.size() - 4) + ".log");
}

}  // namespace
