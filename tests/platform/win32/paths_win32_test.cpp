// Windows paths: the spool folder, job kinds and the log's name from paths with drive
// letters and backslashes, and the program's own path as the system reports it.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/ExceptionLog.h"
#include "platform/ModulePath.h"
#include "platform/PathUtils.h"
#include "spooler/SpoolQueue.h"

namespace {

TEST(PathsWin32, ExtensionStopsAtEveryDelimiter) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\App\\PRINT\\a.txt", ".txt"}, {"C:\\App\\PRINT\\d.txt.bak", ".bak"}, {"C:\\App\\PRINT\\e", ""},
      {"C:\\App\\PRINT\\f.", "."},       {"C:\\App\\PRINT.d\\e", ""},           {"C:e.txt", ".txt"},
      {"C:.d:e", ""},                     {"\\\\server\\share.d\\e", ""},        {"C:/App.d/e", ""},
  };
  for (const auto& [path, extension] : cases) EXPECT_EQ(ExtractFileExt(path), extension) << path;
}

TEST(PathsWin32, FolderPartAndTrailingDelimiter) {
  EXPECT_EQ(ExtractFilePath("C:\\App\\kestrin.exe"), "C:\\App\\");
  EXPECT_EQ(ExtractFilePath("C:kestrin.exe"), "C:");
  EXPECT_EQ(ExtractFilePath("kestrin.exe"), "");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\App\\PRINT"), "C:\\App\\PRINT\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\App\\PRINT\\"), "C:\\App\\PRINT\\");
}

TEST(PathsWin32, OnlyFullPathsAreAbsolute) {
  for (const char* path : {"C:\\App\\kestrin.exe", "c:/App/kestrin.exe", "\\\\server\\share\\kestrin.exe"}) {
    EXPECT_TRUE(IsAbsolutePath(path)) << path;
  }
  for (const char* path : {"", "kestrin.exe", "C:kestrin.exe", "\\App\\kestrin.exe", "App\\kestrin.exe"}) {
    EXPECT_FALSE(IsAbsolutePath(path)) << path;
  }
}

class SpoolFolderWin32 : public testing::Test {
 protected:
  ~SpoolFolderWin32() override { SpoolQueueActions() = DefaultSpoolActions(); }
  void ProgramAt(const std::string& path) {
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

TEST(PathsWin32, LogIsBesideTheProgramWithItsName) {
  EXPECT_EQ(ChangeFileExt("C:\\App\\kestrin.exe", ".log"), "C:\\App\\kestrin.log");
  EXPECT_EQ(ChangeFileExt("C:\\App.d\\kestrin", ".log"), "C:\\App.d\\kestrin.log");
  const std::string program = ExecutablePath();
  ASSERT_TRUE(IsAbsolutePath(program)) << program;
  EXPECT_EQ(ExtractFileExt(program), ".exe");
  EXPECT_EQ(LogFilePath(), program.substr(0, program.size() - 4) + ".log");
}

}  // namespace
