// The instance lock as the system keeps it: a named file mapping that another process
// (the real kestrin.exe) finds taken, and an object of another kind under the name; and
// the spool folder's lock, a hidden file in the folder opened for writing sharing only
// reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"
#include "support/Win32Fixture.h"
#include "platform/system/FolderLock.h"
#include "platform/system/NamedLock.h"

namespace {

const std::string kInstanceLock = "{01FD3150-05B4-4638-9F90-C0A7D18E22E2}";

TEST(NamedLockWin32, SecondCreationFindsTheObject) {
  const std::string name = "Kestrin named lock test " + std::to_string(reinterpret_cast<std::uintptr_t>(&name));
  bool exists = true;
  std::string problem;
  const NamedObjectHandle first = CreateNamedObject(name, exists, problem);
  ASSERT_NE(first, 0);
  EXPECT_FALSE(exists);
  const NamedObjectHandle second = CreateNamedObject(name, exists, problem);
  ASSERT_NE(second, 0);
  EXPECT_TRUE(exists);
  EXPECT_TRUE(CloseNamedObject(second));
  EXPECT_TRUE(CloseNamedObject(first));
  // Once every handle is closed the object is gone.
  const NamedObjectHandle again = CreateNamedObject(name, exists, problem);
  EXPECT_FALSE(exists);
  CloseNamedObject(again);
  EXPECT_FALSE(CloseNamedObject(0));
}

TEST(NamedLockWin32, ObjectOfAnotherKindCannotBeTheLock) {
  const std::string name = "Kestrin named lock test mutex";
  NamedMutex mutex(name);
  bool exists = false;
  std::string problem;
  EXPECT_EQ(CreateNamedObject(name, exists, problem), 0);
  EXPECT_NE(problem.find(name), std::string::npos) << problem;
}

TEST(FolderLockWin32, SecondTakerFindsItHeldUntilItIsGivenUp) {
  ScratchFolder dir;
  const std::string folder = dir.Path().string();
  FolderLockHandle first = 0, second = 0;
  std::string problem;
  ASSERT_EQ(LockFolder(folder, first, problem), flTaken);
  EXPECT_EQ(LockFolder(folder, second, problem), flHeldElsewhere);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(UnlockFolder(first));
  EXPECT_EQ(LockFolder(folder, second, problem), flTaken);
  EXPECT_TRUE(UnlockFolder(second));
  EXPECT_FALSE(UnlockFolder(0));
}

// No folder is no queue: the run finds nothing to print there, locked or not.
TEST(FolderLockWin32, AMissingFolderIsToldApart) {
  ScratchFolder dir;
  FolderLockHandle handle = 0;
  std::string problem;
  EXPECT_EQ(LockFolder(dir / "missing", handle, problem), flNoFolder);
  EXPECT_EQ(LockFolder(dir.Write("file.txt"), handle, problem), flNoFolder);
  EXPECT_EQ(handle, 0);
}

// A reader that lets others write cannot keep the spooler out.
TEST(FolderLockWin32, AReaderSharingWritingDoesNotHoldTheLock) {
  ScratchFolder dir;
  FolderLockHandle handle = 0;
  std::string problem;
  ASSERT_EQ(LockFolder(dir.Path().string(), handle, problem), flTaken);
  UnlockFolder(handle);
  const HeldFile reader(dir / kFolderLockFileName, false, kShareRead | kShareWrite | kShareDelete);
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(LockFolder(dir.Path().string(), handle, problem), flTaken) << problem;
  UnlockFolder(handle);
}

// The real program in a folder of its own, with one text job waiting. A queue run that
// gets the lock takes the job up: it prints it (when the system has a printer) or fails
// on it (when it has none), and deletes it either way. One that finds the lock taken
// ends at once with 0 and touches nothing.
class KestrinLockTest : public testing::Test {
 protected:
  KestrinLockTest() {
    std::filesystem::copy_file(KESTRIN_BINARY, program_);
    WriteFile(job_, "text\r\n");
  }
  int RunQueue() { return RunProgram(program_, {"print"}); }

  ScratchFolder dir_;
  std::string program_ = dir_ / "kestrin.exe";
  std::string job_ = dir_ / "PRINT\\job.txt";
};

TEST_F(KestrinLockTest, HeldLockKeepsTheSecondInstanceIdle) {
  bool exists = false;
  std::string problem;
  const NamedObjectHandle lock = CreateNamedObject(kInstanceLock, exists, problem);
  ASSERT_NE(lock, 0);
  ASSERT_FALSE(exists) << "another spooler runs on this machine";
  EXPECT_EQ(RunQueue(), 0);
  EXPECT_TRUE(std::filesystem::exists(job_));
  CloseNamedObject(lock);

  RunQueue();
  EXPECT_FALSE(std::filesystem::exists(job_));
}

// Another queue run of this installation (whatever its session or user) holds the
// spool folder's lock: this one ends at once and touches nothing, though the named
// lock was free.
TEST_F(KestrinLockTest, HeldSpoolLockKeepsAQueueRunOfThisInstallationIdle) {
  FolderLockHandle held = 0;
  std::string problem;
  ASSERT_EQ(LockFolder(dir_ / "PRINT", held, problem), flTaken);
  EXPECT_EQ(RunQueue(), 0);
  EXPECT_TRUE(std::filesystem::exists(job_));
  UnlockFolder(held);
}

// No spooler makes a mutex under the lock's name: the run fails (and is logged when
// logging is on) instead of passing for a second instance, and touches nothing.
TEST_F(KestrinLockTest, MutexUnderTheLockNameIsAFailureNotARunningInstance) {
  NamedMutex mutex(kInstanceLock);
  EXPECT_EQ(RunQueue(), 1);
  EXPECT_TRUE(std::filesystem::exists(job_));
}

}  // namespace
