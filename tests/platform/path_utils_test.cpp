/*
 * Checks the platform path and command-line helpers against fixed inputs. The extension, folder
 * and upper-case helpers are pure string functions given tables of paths. ParamCount reads
 * whatever SetCommandLine last stored, so each case sets it first. MayDeleteFile is asked from a
 * forked child that has dropped to uid 65534, and its answer comes back as the child's exit
 * status.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/CommandLine.h"
#include "platform/PathUtils.h"
#include "support/ScratchFolder.h"

namespace {

// Each case is a path and its expected extension: "/spool/PRINT.d/e" gives "" because a '/'
// follows the dot, while "x.y\\z" gives ".y\\z" because a backslash does not end the search.
TEST(ExtractFileExt, TakesTheTextFromTheLastDotUnlessADelimiterFollows) {
  const std::pair<const char*, const char*> cases[] = {
      {"/spool/PRINT/a.txt", ".txt"}, {"/spool/PRINT/d.txt.bak", ".bak"}, {"/spool/PRINT/e", ""},
      {"/spool/PRINT/f.", "."},       {"/spool/PRINT.d/e", ""},            {"/spool/PRINT/.profile", ".profile"},
      {"a:b.TXT", ".TXT"},            {"", ""},                            {"x.y\\z", ".y\\z"},
  };
  for (const auto& [path, extension] : cases) EXPECT_EQ(ExtractFileExt(path), extension) << path;
}

TEST(ChangeFileExt, ReplacesTheLastExtensionOfTheFileName) {
  EXPECT_EQ(ChangeFileExt("/opt/k/kestrin", ".log"), "/opt/k/kestrin.log");
  EXPECT_EQ(ChangeFileExt("/opt/k/kestrin.exe", ".log"), "/opt/k/kestrin.log");
  // Only the last extension goes: "kestrin.tar.gz" keeps ".tar" and gets ".log" in place of ".gz".
  EXPECT_EQ(ChangeFileExt("/opt/k/kestrin.tar.gz", ".log"), "/opt/k/kestrin.tar.log");
  // The dot in "k.d" lies before the last '/', so the name has no extension and ".log" is
  // appended.
  EXPECT_EQ(ChangeFileExt("/opt/k.d/kestrin", ".log"), "/opt/k.d/kestrin.log");
  EXPECT_EQ(ChangeFileExt("kestrin", ".log"), "kestrin.log");
}

TEST(PathDelimiters, ExtractAndAppendTheTrailingDelimiter) {
  EXPECT_EQ(ExtractFilePath("/opt/kestrin/kestrin"), "/opt/kestrin/");
  EXPECT_EQ(ExtractFilePath("/kestrin"), "/");
  EXPECT_EQ(ExtractFilePath("kestrin"), "");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/PRINT"), "/opt/PRINT/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/PRINT/"), "/opt/PRINT/");
  // An empty path still gets the delimiter, giving "/".
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
}

TEST(AnsiUpperCase, UpperCasesLettersOfTheAnsiPageOnly) {
  EXPECT_EQ(AnsiUpperCase(".txt"), ".TXT");
  EXPECT_EQ(AnsiUpperCase(".Txt1_-~"), ".TXT1_-~");
  // a-grave, o-diaeresis, thorn -> their capitals; division sign, sharp s and micro
  // sign have none; s-caron, oe, z-caron and y-diaeresis move below 0xA0.
  EXPECT_EQ(AnsiUpperCase("\xE0\xF6\xFE\xF7\xDF\xB5"), "\xC0\xD6\xDE\xF7\xDF\xB5");
  EXPECT_EQ(AnsiUpperCase("\x9A\x9C\x9E\xFF"), "\x8A\x8C\x8E\x9F");
  // The embedded NUL is kept and the length stays 3, so the conversion goes by the string's size,
  // not by a terminator.
  EXPECT_EQ(AnsiUpperCase(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(ParamCount, CountsTheNonEmptyArgumentsAfterTheProgram) {
  struct Case {
    std::vector<const char*> argv;
    int count;
  };
  const Case cases[] = {
      {{"kestrin"}, 0},
      {{"kestrin", ""}, 0},
      {{"kestrin", "x"}, 1},
      {{"kestrin", "", "/tmp/job 1"}, 1},
      {{"kestrin", "-platform", "nowhere", "3"}, 3},
      {{"kestrin", " "}, 1},
  };
  for (const Case& c : cases) {
    // SetCommandLine replaces the stored arguments each time, so no case depends on the one
    // before; an empty argument is not counted, but " " is.
    SetCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(ParamCount(), c.count) << c.argv.size();
  }
}

// The forecast asked before a job prints: the rights on the folder and, in a sticky
// folder, whose the file is. Asked by nobody (uid 65534) of root's folders.
TEST(MayDeleteFile, FollowsTheFolderRightsAndTheStickyRule) {
  if (geteuid() != 0) GTEST_SKIP() << "asks as another user, which needs root";
  ScratchFolder scratch;
  // Others need search rights on the scratch folder, or the child could reach none of the case
  // folders.
  chmod(scratch.Path().c_str(), 0755);
  const struct {
    const char* folder;
    mode_t mode;
    bool nobodysFile;
    bool mayDelete;
  } cases[] = {
      {"open", 0777, false, true},
      {"closed", 0755, false, false},
      {"sticky, root's file", 01777, false, false},
      {"sticky, own file", 01777, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // Root writes the job file before the folder's mode is set, so the write works even for the
    // closed folder.
    const std::string file = scratch.Write(std::string(c.folder) + "/job");
    chmod((scratch / c.folder).c_str(), c.mode);
    if (c.nobodysFile) {
      ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    const pid_t child = fork();
    // The group is dropped before the user, since after setuid the child could no longer call
    // setgid; if either call fails the exit code is 100, which matches neither 0 nor 1.
    if (child == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 ? MayDeleteFile(file) : 100);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal counts as -1 and so fails every case.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.mayDelete ? 1 : 0);
  }
  EXPECT_FALSE(MayDeleteFile(scratch / "missing"));
}

}  // namespace
