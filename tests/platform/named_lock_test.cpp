/*
 * Tests the named-object lock, where a name becomes a plain file in a private runtime folder and
 * each create returns a handle plus whether someone else already held it. Each test points
 * XDG_RUNTIME_DIR at its own 0700 scratch folder, so lock files never meet those of another run. A
 * holder is recognised by a lock on the file rather than by the file existing, so a file left
 * behind by a closed or killed holder counts as free. Names that are anything but a plain file, or
 * that hold a path delimiter, fail without following links; an unusable runtime variable falls
 * back to another private folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/system/NamedLock.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

namespace {

const std::string kName = "{01FD3150-05B4-4638-9F90-C0A7D18E22E2}";

// Points XDG_RUNTIME_DIR at a private scratch folder for the test.
class NamedLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mode must be 0700 before the variable is set, since a runtime folder open to group or
    // others is not used.
    chmod(runtime_.Path().c_str(), 0700);
    environment_.Set("XDG_RUNTIME_DIR", runtime_.Path().string());
  }

  ScratchFolder runtime_;
  ScopedEnvironment environment_;
  std::string problem_;
};

TEST_F(NamedLockTest, CreatedThenAlreadyExistsUntilTheHolderCloses) {
  bool exists = true;
  const NamedObjectHandle holder = CreateNamedObject(kName, exists, problem_);
  ASSERT_NE(holder, 0);
  EXPECT_FALSE(exists);

  struct stat status {};
  ASSERT_EQ(lstat((runtime_ / kName).c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // While the holder is open, a second create still returns its own handle, which must be closed
  // too, with exists set to true.
  const NamedObjectHandle second = CreateNamedObject(kName, exists, problem_);
  EXPECT_NE(second, 0);
  EXPECT_TRUE(exists);
  EXPECT_TRUE(CloseNamedObject(second));

  EXPECT_TRUE(CloseNamedObject(holder));
  const NamedObjectHandle again = CreateNamedObject(kName, exists, problem_);
  EXPECT_NE(again, 0);
  EXPECT_FALSE(exists) << "a file left behind by an ended holder is free again";
  CloseNamedObject(again);
}

TEST_F(NamedLockTest, AnotherProcessHoldingTheFileMeansAlreadyExists) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The child creates and flocks the file itself, then signals through the pipe; pause keeps it,
    // and its lock, alive until the SIGKILL below.
    const int fd = open((runtime_ / kName).c_str(), O_RDWR | O_CREAT, 0600);
    flock(fd, LOCK_EX);
    char signal = 'x';
    (void)!write(ready[1], &signal, 1);
    pause();
    _exit(0);
  }
  char signal;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  bool exists = false;
  const NamedObjectHandle handle = CreateNamedObject(kName, exists, problem_);
  EXPECT_NE(handle, 0);
  EXPECT_TRUE(exists);
  CloseNamedObject(handle);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);

  // With the child dead and the file still present, the name must come out free again.
  const NamedObjectHandle after = CreateNamedObject(kName, exists, problem_);
  EXPECT_NE(after, 0);
  EXPECT_FALSE(exists) << "the system gives the lock up when its holder dies";
  CloseNamedObject(after);
}

TEST_F(NamedLockTest, ANameTakenByAnythingButAPlainFileFails) {
  ScratchFolder elsewhere;
  const std::string target = elsewhere.Write("target", "keep");
  const std::vector<std::function<void()>> takers = {
      [&] { runtime_.Folder(kName); },
      [&] { runtime_.Link(kName, target); },
      [&] { runtime_.Link(kName, elsewhere / "missing"); },
      [&] { runtime_.Fifo(kName); },
  };
  for (std::size_t i = 0; i < takers.size(); ++i) {
    // Clears whatever the previous case planted, so each case starts from an empty name.
    std::filesystem::remove_all(runtime_ / kName);
    takers[i]();
    bool exists = true;
    EXPECT_EQ(CreateNamedObject(kName, exists, problem_), 0) << "case " << i;
    EXPECT_FALSE(exists) << "case " << i;
    // Even on failure the problem text names the full path, so the offending entry can be found.
    EXPECT_NE(problem_.find(runtime_ / kName), std::string::npos) << problem_;
  }
  EXPECT_EQ(elsewhere.Names(), std::set<std::string>{"target"}) << "a link is never followed";
  EXPECT_EQ(std::filesystem::file_size(target), 4u);
}

TEST_F(NamedLockTest, ANameWithAPathDelimiterFails) {
  bool exists = true;
  // A name with a slash could leave the runtime folder, and an empty one would name the folder
  // itself; both are refused.
  EXPECT_EQ(CreateNamedObject("../escape", exists, problem_), 0);
  EXPECT_EQ(CreateNamedObject("", exists, problem_), 0);
  EXPECT_FALSE(CloseNamedObject(0));
}

TEST_F(NamedLockTest, OnlyAPrivateRuntimeFolderIsUsed) {
  // Without a usable $XDG_RUNTIME_DIR: the user's own runtime folder where the system
  // has made one, else a folder in /tmp.
  std::string fallback = "/run/user/" + std::to_string(geteuid()) + "/";
  struct stat user {};
  // Mirrors the rule for the user's runtime folder: a real directory, not a link, owned by this
  // user, with no group or other permission bits; otherwise the /tmp folder is expected.
  if (lstat(fallback.c_str(), &user) != 0 || !S_ISDIR(user.st_mode) || user.st_uid != geteuid() ||
      (user.st_mode & 077) != 0)
    fallback = "/tmp/kestrin-" + std::to_string(geteuid()) + "/";
  EXPECT_EQ(NamedObjectFolder(), runtime_.Path().string() + "/");

  // Opening the folder to group and others alone is enough to make it unusable.
  chmod(runtime_.Path().c_str(), 0755);
  EXPECT_EQ(NamedObjectFolder(), fallback);
  chmod(runtime_.Path().c_str(), 0700);

  environment_.Set("XDG_RUNTIME_DIR", "relative/run");
  EXPECT_EQ(NamedObjectFolder(), fallback);
  // A link is refused even when it leads to the good folder.
  environment_.Set("XDG_RUNTIME_DIR", runtime_.Link("link-to-run", runtime_.Path()));
  EXPECT_EQ(NamedObjectFolder(), fallback);
  environment_.Set("XDG_RUNTIME_DIR", runtime_ / "missing");
  EXPECT_EQ(NamedObjectFolder(), fallback);
  environment_.Unset("XDG_RUNTIME_DIR");
  EXPECT_EQ(NamedObjectFolder(), fallback);

  struct stat status {};
  // Asking for the fallback leaves it in place as a real directory owned by this user and closed
  // to everyone else.
  ASSERT_EQ(lstat(fallback.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_uid, geteuid());
  EXPECT_EQ(status.st_mode & 077, 0u);
}

}  // namespace
