#include <sys/file.h>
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

}  // namespace
