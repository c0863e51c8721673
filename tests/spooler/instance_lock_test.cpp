#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "SpoolQueueFixture.h"
#include "platform/CommandLine.h"
#include "platform/system/NamedLock.h"
#include "spooler/Kestrin.h"
#include "spooler/uInstanceLock.h"
#include "support/FileLock.h"
#include "support/Raises.h"
#include "support/ScopedEnvironment.h"

namespace {

// The hidden file in the spool folder that queue runs lock.
constexpr const char* kSpoolLockFile = ".kestrin.lock";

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
  // Locks the spool folder's lock file as a queue run (F_WRLCK) or a mere reader
  // (F_RDLCK) would; -1 when the lock is taken.
  int HoldSpoolLock(short type) {
    return LockWholeFile(spool_ + kSpoolLockFile, (type == F_WRLCK ? O_WRONLY : O_RDONLY) | O_CREAT, type);
  }
  bool LockIsFree() {
    const int fd = open((runtime_ + "/" + kInstanceLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
  }
  // The names in the spool folder but the lock file.
  std::set<std::string> Waiting() const {
    std::set<std::string> names = SpoolNames();
    names.erase(kSpoolLockFile);
    return names;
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

// Only the user's own processes can put anything in the private runtime folder, and
// no spooler leaves a folder, a FIFO or a link there: whatever did must be told in the
// log, not taken for a running spooler (which would end every start silently).
TEST_F(InstanceLockTest, ALockObjectNoSpoolerWouldLeaveIsReported) {
  Job("waiting.txt", UtcSeconds(2024, 1, 1));
  const std::string object = runtime_ + "/" + kInstanceLockName;
  const std::vector<std::function<void()>> planters = {
      [&] { std::filesystem::create_directory(object); },
      [&] { scratch_.Fifo("run/" + std::string(kInstanceLockName)); },
      [&] { std::filesystem::create_symlink(scratch_.Write("target"), object); },
  };
  for (std::size_t i = 0; i < planters.size(); ++i) {
    std::filesystem::remove_all(object);
    planters[i]();
    EXPECT_TRUE(Raises<EInOutError>([&] { RunWithArguments({"print"}); }, testing::HasSubstr(object))) << "case " << i;
    FinaliseInstanceLock();
  }
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Waiting(), std::set<std::string>{"waiting.txt"});
}

TEST_F(InstanceLockTest, WithoutTheLockTheProgramBlockTouchesNothing) {
  Job("waiting.txt", UtcSeconds(2024, 1, 1));
  const int holder = HoldLockElsewhere();
  RunWithArguments({"print"});
  EXPECT_EQ(settingsLoads_, 0);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Waiting(), std::set<std::string>{"waiting.txt"});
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
  EXPECT_TRUE(Waiting().empty());
}

// Queue runs of one installation exclude each other whatever lock folder their
// environment gives them (a desktop session and a cron job of one user, or two
// users): the second finds the spool folder's lock taken and touches nothing.
TEST_F(InstanceLockTest, AQueueRunOnTheSameSpoolFolderInAnotherEnvironmentTouchesNothing) {
  Job("waiting.txt", UtcSeconds(2024, 1, 1));
  const int otherRun = HoldSpoolLock(F_WRLCK);
  ASSERT_GE(otherRun, 0);
  RunWithArguments({"print"});
  EXPECT_EQ(settingsLoads_, 0);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Waiting(), std::set<std::string>{"waiting.txt"});
  FinaliseInstanceLock();
  close(otherRun);

  onPrint_ = [this](const std::string&) {
    const int probe = HoldSpoolLock(F_WRLCK);
    EXPECT_LT(probe, 0) << "held through the run";
    if (probe >= 0) close(probe);
  };
  RunWithArguments({"print"});
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"text", "waiting.txt"}}));
  FinaliseInstanceLock();
  const int after = HoldSpoolLock(F_WRLCK);
  EXPECT_GE(after, 0) << "given up at shut-down";
  close(after);
}

// Anybody who may read the installation could hold a lock on its folders; that must
// not keep the queue out, since only those who may change the spool folder run it.
TEST_F(InstanceLockTest, AReaderOfTheInstallationCannotKeepTheQueueOut) {
  Job("waiting.txt", UtcSeconds(2024, 1, 1));
  std::vector<int> readers;
  for (const std::string& folder : {scratch_.Path().string(), spool_}) {
    readers.push_back(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(flock(readers.back(), LOCK_EX | LOCK_NB), 0);
  }
  RunWithArguments({"print"});
  EXPECT_EQ(calls_, (std::vector<JobCall>{{"text", "waiting.txt"}}));
  for (int fd : readers) close(fd);
}

// The spool folder's lock object is taken by something no queue run leaves there: a
// run reports it instead of ending as if another run held the lock.
TEST_F(InstanceLockTest, ASpoolLockNoQueueRunCouldHoldIsReported) {
  Job("waiting.txt", UtcSeconds(2024, 1, 1));
  const std::string object = spool_ + kSpoolLockFile;
  int reader = -1;
  const std::vector<std::function<void()>> planters = {
      [&] { std::filesystem::create_directory(object); },
      [&] { scratch_.Fifo("PRINT/" + std::string(kSpoolLockFile)); },
      [&] { std::filesystem::create_symlink(scratch_.Write("target"), object); },
      [&] { reader = HoldSpoolLock(F_RDLCK); },  // only a reader can take a read lock
  };
  for (std::size_t i = 0; i < planters.size(); ++i) {
    std::filesystem::remove_all(object);
    planters[i]();
    EXPECT_TRUE(Raises<EInOutError>([&] { RunWithArguments({"print"}); }, testing::HasSubstr(object))) << "case " << i;
    FinaliseInstanceLock();
  }
  close(reader);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Waiting(), std::set<std::string>{"waiting.txt"});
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
  EXPECT_TRUE(Waiting().empty());
}

// Two users run the queue of one installation whose folder the second may only pass
// through (mode 0711), while the spool folder is open to both: the second user's run,
// started while the first one prints, touches nothing; and a user who cannot open the
// spool folder's lock file stops and says so rather than run unguarded.
class TwoUsersTest : public InstanceLockTest {
 protected:
  static constexpr uid_t kOtherUser = 65534;

  void SetUp() override {
    InstanceLockTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "plays two users, which needs root";
    fallback_ = "/tmp/kestrin-" + std::to_string(kOtherUser);
    fallbackExisted_ = std::filesystem::exists(fallback_);
    chmod(scratch_.Path().c_str(), 0711);
    chmod(spool_.c_str(), 0777);
    chmod((scratch_ / "state").c_str(), 0777);
  }
  void TearDown() override {
    if (!fallbackExisted_) std::filesystem::remove_all(fallback_);
    InstanceLockTest::TearDown();
  }

  // A queue run of the other user in a child: how many jobs it printed, or 100 when
  // it raised.
  int OtherUsersRun() {
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(101);
      environment_.Unset("XDG_RUNTIME_DIR");
      try {
        RunWithArguments({"print"});
      } catch (const EInOutError&) {
        _exit(100);
      }
      _exit(static_cast<int>(calls_.size()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string fallback_;
  bool fallbackExisted_ = false;
};

TEST_F(TwoUsersTest, ARunOfAnotherUserDuringARunTouchesNothing) {
  Job("first.txt", UtcSeconds(2024, 1, 1));
  Job("second.txt", UtcSeconds(2024, 1, 2));
  int printing[2], resume[2];
  ASSERT_EQ(pipe(printing), 0);
  ASSERT_EQ(pipe(resume), 0);
  const pid_t first = fork();
  if (first == 0) {
    onPrint_ = [&](const std::string&) {
      char byte = 'p';
      if (calls_.size() > 1) return;
      (void)!write(printing[1], &byte, 1);
      (void)!read(resume[0], &byte, 1);
    };
    RunWithArguments({"print"});
    _exit(static_cast<int>(calls_.size()));
  }
  char byte;
  ASSERT_EQ(read(printing[0], &byte, 1), 1);
  EXPECT_EQ(OtherUsersRun(), 0) << "the other user's run printed";
  EXPECT_EQ(write(resume[1], &byte, 1), 1);
  int status = 0;
  waitpid(first, &status, 0);
  for (int fd : {printing[0], printing[1], resume[0], resume[1]}) close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "the first run printed both";
  EXPECT_TRUE(Waiting().empty());
}

TEST_F(TwoUsersTest, AUserWhoCannotOpenTheSpoolLockStopsAndSaysSo) {
  Job("waiting.txt", UtcSeconds(2024, 1, 1));
  const int lock = open((spool_ + kSpoolLockFile).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  close(lock);
  EXPECT_EQ(OtherUsersRun(), 100);
  EXPECT_EQ(Waiting(), std::set<std::string>{"waiting.txt"});
}

}  // namespace
