// Appending entries to the log file: create or append, never truncate, links only
// into the log's own folder, other writers held off.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/system/LogFile.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Each entry is followed by the four-byte separator "\r\n\r\n".
bool Append(const std::string& path, const std::string& text) {
  return AppendToLogFile(path.c_str(), text.data(), text.size(), "\r\n\r\n", 4);
}

class LogFileTest : public testing::Test {
 protected:
  ScratchFolder dir_;
  // Initialised after dir_, because dir_ is declared first.
  std::string log_ = dir_ / "kestrin.log";
};

TEST_F(LogFileTest, CreatesMissingFileThenAppends) {
  ASSERT_TRUE(Append(log_, "first"));
  EXPECT_EQ(ReadFile(log_), "first\r\n\r\n");
  ASSERT_TRUE(Append(log_, "second"));
  EXPECT_EQ(ReadFile(log_), "first\r\n\r\nsecond\r\n\r\n");
}

// The earlier text keeps no separator of its own, so the entry follows it directly.
TEST_F(LogFileTest, KeepsEarlierContent) {
  WriteFile(log_, "earlier entries");
  ASSERT_TRUE(Append(log_, "x"));
  EXPECT_EQ(ReadFile(log_), "earlier entriesx\r\n\r\n");
}

// The mask is set to 022 only around the call and restored at once. The created file must come out
// as 0644.
TEST_F(LogFileTest, CreatedWithTheUmaskApplied) {
  const mode_t previous = umask(022);
  ASSERT_TRUE(Append(log_, "x"));
  umask(previous);
  EXPECT_EQ(fs::status(log_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

// Where a symbolic link at the log's place may lead.
struct LinkCase {
  const char* name;
  const char* target;  // "<dir>" stands for the log's folder, "<out>" for another one
  bool followed;
};

// Only a link that leads straight to a name in the log's own folder is followed, given bare or as
// an absolute path. A path through any other folder is refused, even a subfolder or a ".." that
// leads back.
const LinkCase kLinkCases[] = {
    {"BareNameInFolder", "real.log", true},
    {"AbsoluteIntoFolder", "<dir>/real.log", true},
    {"AbsoluteOutside", "<out>/real.log", false},
    {"RelativeOutside", "../real.log", false},
    {"ThroughSubfolder", "sub/real.log", false},
    {"DotDotInsideAbsolute", "<dir>/sub/../real.log", false},
    {"ParentFolderName", "..", false},
};

class LogFileLinkTest : public LogFileTest, public testing::WithParamInterface<LinkCase> {
 protected:
  ScratchFolder outside_;
};

TEST_P(LogFileLinkTest, FollowsOnlyIntoItsOwnFolder) {
  std::string target = GetParam().target;
  // rfind(mark, 0) == 0 tests for a prefix. Both marks are five characters long, which the
  // replaced length 5 relies on.
  for (const auto& [mark, folder] : {std::pair{"<dir>", dir_.Path()}, {"<out>", outside_.Path()}}) {
    if (target.rfind(mark, 0) == 0) target.replace(0, 5, folder.string());
  }
  // Each possible target holds different text, so the checks below show which file was written, if
  // any.
  fs::create_directories(dir_.Path() / "sub");
  WriteFile(dir_.Path() / "real.log", "inside ");
  WriteFile(dir_.Path() / "sub" / "real.log", "sub ");
  WriteFile(outside_.Path() / "real.log", "outside ");
  fs::create_symlink(target, log_);

  EXPECT_EQ(Append(log_, "entry"), GetParam().followed);
  EXPECT_EQ(ReadFile(dir_.Path() / "real.log"),
            GetParam().followed ? "inside entry\r\n\r\n" : "inside ");
  EXPECT_EQ(ReadFile(outside_.Path() / "real.log"), "outside ");
  EXPECT_EQ(ReadFile(dir_.Path() / "sub" / "real.log"), "sub ");
}

INSTANTIATE_TEST_SUITE_P(Links, LogFileLinkTest, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LogFileTest, DanglingLinkInFolderCreatesItsTarget) {
  fs::create_symlink("new.log", log_);
  ASSERT_TRUE(Append(log_, "x"));
  EXPECT_EQ(ReadFile(dir_ / "new.log"), "x\r\n\r\n");
}

TEST_F(LogFileTest, DanglingLinkOutsideCreatesNothing) {
  ScratchFolder outside;
  fs::create_symlink(outside / "planted.log", log_);
  EXPECT_FALSE(Append(log_, "x"));
  EXPECT_FALSE(fs::exists(outside / "planted.log"));
}

// A link to a link is refused, even though the last target lies in the folder. real.log stays
// empty.
TEST_F(LogFileTest, ChainOfLinksIsRefused) {
  WriteFile(dir_ / "real.log", "");
  fs::create_symlink("real.log", dir_ / "second.log");
  fs::create_symlink("second.log", log_);
  EXPECT_FALSE(Append(log_, "x"));
  EXPECT_EQ(ReadFile(dir_ / "real.log"), "");
}

// With no reader, opening a FIFO for writing in blocking mode would wait. The test would hang
// instead of failing.
TEST_F(LogFileTest, NonRegularFilesAreRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(log_.c_str(), 0600), 0);
  EXPECT_FALSE(Append(log_, "x"));
  const std::string folder = dir_ / "folder.log";
  fs::create_directory(folder);
  EXPECT_FALSE(Append(folder, "x"));
}

// Root ignores the missing write permission, so the test cannot refuse it. Write permission is
// given back before the check, so the folder can be changed again afterwards.
TEST_F(LogFileTest, UnwritableFolderLosesTheEntry) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::permissions(dir_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(Append(log_, "x"));
  fs::permissions(dir_.Path(), fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(log_));
}

TEST_F(LogFileTest, EmptyPathIsRefused) {
  EXPECT_FALSE(AppendToLogFile("", "x", 1, "", 0));
  EXPECT_FALSE(AppendToLogFile(nullptr, "x", 1, "", 0));
}

// Another process holds a write lock on the log: this writer keeps off and the entry
// is lost, as with a log that another program holds open for writing.
TEST_F(LogFileTest, WriterHeldOffWhileAnotherHoldsTheLock) {
  // The lock is taken in a child process because fcntl record locks belong to a process. A lock
  // held by this process would not hold off its own writes. l_len left at 0 locks the whole file.
  WriteFile(log_, "");
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = open(log_.c_str(), O_WRONLY);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char ready = fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!write(toParent[1], &ready, 1);
    char done;
    (void)!read(toChild[0], &done, 1);
    _exit(0);
  }
  // The parent appends only after the child reports 'y', so the attempt falls while the lock is
  // held. The child then waits on the pipe until the parent writes.
  char ready = 0;
  ASSERT_EQ(read(toParent[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'y');
  EXPECT_FALSE(Append(log_, "blocked"));
  (void)!write(toChild[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
  // The child's lock went with its exit. The log holds only "after", so the refused entry left
  // nothing behind.
  EXPECT_TRUE(Append(log_, "after"));
  EXPECT_EQ(ReadFile(log_), "after\r\n\r\n");
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

}  // namespace
