// Windows paths: extensions and folder parts of paths with drive letters and
// backslashes, and the program's own path as the system reports it.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/ModulePath.h"
#include "platform/PathUtils.h"

namespace {

// Each case pins where the extension starts: at the last dot after the last backslash, slash or
// colon. A dot that sits only in a folder name, as in "PRINT.d\e", "share.d\e" or "App.d/e", gives
// "". "C:.d:e" also gives "", so the colon counts as a delimiter. A name that ends in a dot, as in
// "f.", keeps that dot as its extension.
TEST(PathsWin32, ExtensionStopsAtEveryDelimiter) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\App\\PRINT\\a.txt", ".txt"}, {"C:\\App\\PRINT\\d.txt.bak", ".bak"}, {"C:\\App\\PRINT\\e", ""},
      {"C:\\App\\PRINT\\f.", "."},       {"C:\\App\\PRINT.d\\e", ""},           {"C:e.txt", ".txt"},
      {"C:.d:e", ""},                     {"\\\\server\\share.d\\e", ""},        {"C:/App.d/e", ""},
  };
  for (const auto& [path, extension] : cases) EXPECT_EQ(ExtractFileExt(path), extension) << path;
}

TEST(PathsWin32, FolderPartAndTrailingDelimiter) {
  // The folder part keeps its trailing backslash. A drive-relative name keeps "C:", and a bare
  // name gives "".
  EXPECT_EQ(ExtractFilePath("C:\\App\\kestrin.exe"), "C:\\App\\");
  EXPECT_EQ(ExtractFilePath("C:kestrin.exe"), "C:");
  EXPECT_EQ(ExtractFilePath("kestrin.exe"), "");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\App\\PRINT"), "C:\\App\\PRINT\\");
  // The delimiter is added only when it is missing, so a path that already ends in one comes back
  // unchanged.
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\App\\PRINT\\"), "C:\\App\\PRINT\\");
}

TEST(PathsWin32, OnlyFullPathsAreAbsolute) {
  // A path is absolute only with a drive letter and then a separator (either case, either slash),
  // or as a UNC path. A drive-relative path such as "C:kestrin.exe" and a root-relative path such
  // as "\App\..." are not absolute.
  for (const char* path : {"C:\\App\\kestrin.exe", "c:/App/kestrin.exe", "\\\\server\\share\\kestrin.exe"}) {
    EXPECT_TRUE(IsAbsolutePath(path)) << path;
  }
  for (const char* path : {"", "kestrin.exe", "C:kestrin.exe", "\\App\\kestrin.exe", "App\\kestrin.exe"}) {
    EXPECT_FALSE(IsAbsolutePath(path)) << path;
  }
}

TEST(PathsWin32, ProgramPathIsTheFullPathOfTheExe) {
  // The reported path must be absolute and must end in ".exe".
  const std::string program = ExecutablePath();
  ASSERT_TRUE(IsAbsolutePath(program)) << program;
  EXPECT_EQ(ExtractFileExt(program), ".exe");
}

}  // namespace
