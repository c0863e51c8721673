#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "SpoolQueueFixture.h"
#include "platform/CommandLine.h"
#include "platform/NamedLock.h"
#include "spooler/Kestrin.h"
#include "spooler/uInstanceLock.h"
#include "support/ScopedEnvironment.h"

namespace {

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A queue run whose lock lives in a private runtime folder of the test.
class InstanceLockTest : public SpoolQueueTest {
 protected:
  void SetUp() override {
    SpoolQueueTest::SetUp();
    runtime_ = scratch_.Folder("run");
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    environment_.Set("XDG_RUNTIME_DIR", runtime_);
  }
  void TearDown() override {
    FinaliseInstanceLock();
    SpoolQueueTest::TearDown();
  }

  // Holds the lock as another spooler would, on a descriptor of its own.
  int HoldLockElsewhere() {
    const int fd = open((runtime_ + "/" + kInstanceLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    return fd;
  }
  bool LockIsFree() {
    const int fd = open((runtime_ + "/" + kInstanceLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
  }
  void RunWithArguments(std::vector<const char*> argv) {
    argv.insert(argv.begin(), "kestrin");
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
    Kestrin();
  }

  std::string runtime_;
  ScopedEnvironment environment_;
};

TEST_F(InstanceLockTest, HeldFromAcquireUntilFinalisationWithoutASecondObject) {
  ASSERT_TRUE(AcquireInstanceLock(kInstanceLockName));
  EXPECT_FALSE(LockIsFree());
  const int descriptors = OpenDescriptors();
  EXPECT_TRUE(AcquireInstanceLock(kInstanceLockName));
  EXPECT_EQ(OpenDescriptors(), descriptors);
  FinaliseInstanceLock();
  EXPECT_TRUE(LockIsFree());
  FinaliseInstanceLock();  // closing none is harmless
}

TEST_F(InstanceLockTest, AnotherHolderMeansNoLockAndItsHandleStaysOpen) {
  const int holder = HoldLockElsewhere();
  const int descriptors = OpenDescriptors();
  EXPECT_FALSE(AcquireInstanceLock(kInstanceLockName));
  EXPECT_EQ(OpenDescriptors(), descriptors + 1);
  FinaliseInstanceLock();
  EXPECT_EQ(OpenDescriptors(), descriptors + 1) << "only the lock handle is closed, and it is none";
  close(holder);
  EXPECT_TRUE(AcquireInstanceLock(kInstanceLockName)) << "never waited for, but free at the next attempt";
}

TEST_F(InstanceLockTest, ANameTakenByAFolderCountsAsARunningInstance) {
  std::filesystem::create_directory(runtime_ + "/" + kInstanceLockName);
  EXPECT_FALSE(AcquireInstanceLock(kInstanceLockName));
}

TEST_F(InstanceLockTest, WithoutTheLockTheProgramBlockTouchesNothing) {
  Job("waiting.txt", UtcSeconds(2024, 1, 1));
  const int holder = HoldLockElsewhere();
  RunWithArguments({"print"});
  EXPECT_EQ(settingsLoads_, 0);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(SpoolNames(), std::set<std::string>{"waiting.txt"});
  close(holder);
}

TEST_F(InstanceLockTest, AnyArgumentRunsTheQueueUnderTheLock) {
  for (const std::vector<const char*>& arguments :
       {std::vector<const char*>{"x"}, {"/some/path", "2"}, {"", "-platform"}}) {
    Job("job.txt", UtcSeconds(2024, 1, 1));
    onPrint_ = [this](const std::string&) { EXPECT_FALSE(LockIsFree()); };
    RunWithArguments(arguments);
    FinaliseInstanceLock();
  }
  EXPECT_EQ(settingsLoads_, 3);
  EXPECT_EQ(calls_.size(), 3u);
  EXPECT_TRUE(SpoolNames().empty());
}

// Queue runs of one installation exclude each other whatever lock folder their
// environment gives them (a desktop session and a cron job of one user, or two
// users): the second finds the installation's folder locked and touches nothing.
TEST_F(InstanceLockTest, AQueueRunOnTheSameSpoolFolderInAnotherEnvironmentTouchesNothing) {
  Job("waiting.txt", UtcSeconds(2024, 1, 1));
  const int otherRun = open(scratch_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(otherRun, LOCK_EX | LOCK_NB), 0);
  RunWithArguments({"print"});
  EXPECT_EQ(settingsLoads_, 0);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(SpoolNames(), std::set<std::string>{"waiting.txt"});
  FinaliseInstanceLock();
  close(otherRun);

  onPrint_ = [this](const std::string&) {
    const int probe = open(scratch_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0) << "held through the run";
    close(probe);
  };
  RunWithArguments({"print"});
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"text", "waiting.txt"}}));
  FinaliseInstanceLock();
  const int after = open(scratch_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_EQ(flock(after, LOCK_EX | LOCK_NB), 0) << "given up at shut-down";
  close(after);
}

// Another local user can create /tmp/kestrin-<uid> before this user does. With no
// other lock folder left, the spooler still runs (the spool lock keeps queue runs
// apart) instead of ending silently at every start.
TEST_F(InstanceLockTest, ALockFolderPlantedByAnotherUserDoesNotStopTheSpooler) {
  if (geteuid() != 0) GTEST_SKIP() << "plays two users, which needs root";
  const uid_t victim = 65534;
  const std::string planted = "/tmp/kestrin-" + std::to_string(victim);
  if (std::filesystem::exists(planted) || std::filesystem::exists("/run/user/" + std::to_string(victim)))
    GTEST_SKIP() << planted << " or the user's runtime folder exists already";
  ASSERT_EQ(mkdir(planted.c_str(), 0777), 0);  // owned by root: the planting user
  Job("waiting.txt", UtcSeconds(2024, 1, 1));
  for (const std::string& folder : {scratch_.Path().string(), spool_}) chmod(folder.c_str(), 0777);
  environment_.Unset("XDG_RUNTIME_DIR");
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(victim) != 0 || setuid(victim) != 0) _exit(100);
    RunWithArguments({"print"});
    _exit(static_cast<int>(calls_.size()));
  }
  int status = 0;
  waitpid(child, &status, 0);
  rmdir(planted.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the job printed";
  EXPECT_TRUE(SpoolNames().empty());
}

}  // namespace
