#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "platform/system/FolderLock.h"
#include "support/FileLock.h"
#include "support/ScratchFolder.h"

namespace {

class FolderLockTest : public ::testing::Test {
 protected:
  void TearDown() override { UnlockFolder(handle_); }

  std::string LockFile() const { return folder_ / kFolderLockFileName; }
  TFolderLockResult Lock() { return LockFolder(folder_.Path().string(), handle_, problem_); }
  // Opens the lock file and locks it as another process would; -1 when refused.
  int LockElsewhere(int openMode, short type) const { return LockWholeFile(LockFile(), openMode, type); }

  ScratchFolder folder_;
  FolderLockHandle handle_ = 0;
  std::string problem_;
};

TEST_F(FolderLockTest, OneWriterAtATimeUntilItGivesUp) {
  ASSERT_EQ(Lock(), flTaken);
  EXPECT_TRUE(problem_.empty());
  EXPECT_LT(LockElsewhere(O_WRONLY, F_WRLCK), 0) << "held";
  FolderLockHandle second = 0;
  EXPECT_EQ(LockFolder(folder_.Path().string(), second, problem_), flHeldElsewhere) << problem_;
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(UnlockFolder(handle_));
  handle_ = 0;
  const int other = LockElsewhere(O_WRONLY, F_WRLCK);
  EXPECT_GE(other, 0) << "given up";
  EXPECT_EQ(Lock(), flHeldElsewhere);
  close(other);
  EXPECT_EQ(Lock(), flTaken);
  EXPECT_FALSE(UnlockFolder(0));
}

// Whoever may write the folder may lock it; nobody but the file's owner may read it,
// so nobody else can take the read lock that would keep the spooler out. The mode is
// exact whatever the creator's umask, and the group is the folder's.
TEST_F(FolderLockTest, ANewLockFileMayBeWrittenByWhoeverMayWriteTheFolder) {
  struct Case {
    mode_t folder, umask, file;
  };
  for (const Case& c : std::vector<Case>{
           {0700, 022, 0600}, {0755, 077, 0600}, {0775, 022, 0620}, {0777, 077, 0622}, {01733, 0, 0622}}) {
    SCOPED_TRACE(c.folder);
    unlink(LockFile().c_str());
    chmod(folder_.Path().c_str(), c.folder);
    const mode_t before = umask(c.umask);
    ASSERT_EQ(Lock(), flTaken) << problem_;
    umask(before);
    struct stat status {};
    struct stat folder {};
    ASSERT_EQ(lstat(LockFile().c_str(), &status), 0);
    ASSERT_EQ(stat(folder_.Path().c_str(), &folder), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, c.file);
    EXPECT_EQ(status.st_gid, folder.st_gid);
    UnlockFolder(handle_);
    handle_ = 0;
  }
  chmod(folder_.Path().c_str(), 0755);
}

// A lock on the folder, an flock on the file, or anything else a reader can do does not
// count; a read lock (only a reader takes one) is reported, not taken for a spooler.
TEST_F(FolderLockTest, AReaderCannotPassForAQueueRun) {
  const int reader = open(folder_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(reader, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(Lock(), flTaken);
  UnlockFolder(handle_);
  handle_ = 0;
  const int fileReader = open(LockFile().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(fileReader, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Lock(), flTaken);
  UnlockFolder(handle_);
  handle_ = 0;
  const int readLock = LockElsewhere(O_RDONLY, F_RDLCK);
  ASSERT_GE(readLock, 0);
  EXPECT_EQ(Lock(), flUnavailable);
  EXPECT_EQ(problem_, "The lock file \"" + LockFile() + "\" is held by a process that may only read it.");
  for (int fd : {reader, fileReader, readLock}) close(fd);
}

TEST_F(FolderLockTest, OnlyARegularFileIsTheLockAndNothingIsFollowedOrWaitedFor) {
  ScratchFolder elsewhere;
  const std::string target = elsewhere.Write("target", "keep");
  const std::vector<std::function<void()>> planters = {
      [&] { folder_.Folder(kFolderLockFileName); },
      [&] { folder_.Fifo(kFolderLockFileName); },
      [&] { folder_.Link(kFolderLockFileName, target); },
      [&] { folder_.Link(kFolderLockFileName, elsewhere / "missing"); },
  };
  for (std::size_t i = 0; i < planters.size(); ++i) {
    std::filesystem::remove_all(LockFile());
    planters[i]();
    EXPECT_EQ(Lock(), flUnavailable) << "case " << i;
    EXPECT_NE(problem_.find(LockFile()), std::string::npos) << problem_;
    EXPECT_EQ(handle_, 0);
  }
  EXPECT_EQ(elsewhere.Names(), std::set<std::string>{"target"});
  EXPECT_EQ(std::filesystem::file_size(target), 4u);
}

// No folder is no queue: the run finds nothing to print there, locked or not.
TEST_F(FolderLockTest, AMissingFolderIsToldApart) {
  EXPECT_EQ(LockFolder(folder_ / "missing", handle_, problem_), flNoFolder);
  EXPECT_EQ(LockFolder(folder_.Write("file"), handle_, problem_), flNoFolder);
  EXPECT_EQ(handle_, 0);
  chmod(folder_.Path().c_str(), 0);
  if (geteuid() != 0) {
    EXPECT_EQ(LockFolder(folder_ / "closed", handle_, problem_), flUnavailable);
    EXPECT_NE(problem_.find("closed"), std::string::npos) << problem_;
  }
  chmod(folder_.Path().c_str(), 0755);
}

}  // namespace
