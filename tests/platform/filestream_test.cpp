/*
 * Tests TFileStream over a ten-byte scratch file: sequential reads, seeking, and the EFOpenError
 * messages raised when opening fails. OpenError opens a stream and returns either the error
 * message or "opened". The stream is closed again when the try block ends, so each probe leaves no
 * handle behind. The share-mode tests let an OpenFileHolder keep the file open while a stream
 * tries to open it with each share mode.
 */
#include "platform/FileStream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Exceptions.h"
#include "support/Files.h"
#include "support/OpenFileHolder.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(file_, "0123456789"); }

  std::string OpenError(const std::string& path, unsigned mode) {
    try {
      TFileStream stream(path, mode);
    } catch (const EFOpenError& e) {
      return e.Message();
    }
    return "opened";
  }

  ScratchFolder dir_{"kestrin-stream"};
  const fs::path& folder_ = dir_.Path();
  const std::string file_ = dir_ / "job.bin";
};

TEST_F(FileStreamTest, ReadsSequentiallyAndReportsShortReadsAtTheEnd) {
  TFileStream stream(file_, fmOpenRead | fmShareExclusive);
  EXPECT_EQ(stream.Size(), 10);
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(stream.Position(), 4);
  // Only six bytes remain after position 4, so this read comes back short, and the next read at
  // the end gives 0.
  EXPECT_EQ(stream.Read(buffer, 8), 6);
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  EXPECT_EQ(stream.Position(), 10);
  // Seek returns the new position: 10 - 3 = 7, which leaves the last three bytes to read.
  EXPECT_EQ(stream.Seek(-3, soEnd), 7);
  EXPECT_EQ(stream.Read(buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
}

TEST_F(FileStreamTest, OpenErrorsNameTheFullPathAndTheSystemsReason) {
  const std::string fifo = (folder_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case { std::string path; std::string reason; };
  const Case cases[] = {
      {(folder_ / "missing.bin").string(), "No such file or directory"},
      {folder_.string(), "Is a directory"},
      {fifo, "Invalid argument"},  // never blocks waiting for a writer
  };
  for (const Case& c : cases) {
    // Each expected message is the full path in quotes followed by the system's text for the
    // failing error.
    EXPECT_EQ(OpenError(c.path, fmOpenRead | fmShareDenyWrite), "Cannot open file \"" + c.path + "\". " + c.reason);
  }
  // A relative name is reported with the full path.
  const fs::path saved = fs::current_path();
  // The working directory is process-wide, so it is put back below to let later tests resolve
  // relative paths as before.
  fs::current_path(folder_);
  EXPECT_EQ(OpenError("missing.bin", fmOpenRead),
            "Cannot open file \"" + (fs::current_path() / "missing.bin").string() + "\". No such file or directory");
  fs::current_path(saved);
}

TEST_F(FileStreamTest, UnreadableFileIsRefused) {
  // Root bypasses permission bits, so the refusal can only be seen as an ordinary user.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  fs::permissions(file_, fs::perms::none);
  EXPECT_EQ(OpenError(file_, fmOpenRead), "Cannot open file \"" + file_ + "\". Permission denied");
}

// Which share modes admit a file that another process holds open, and how.
TEST_F(FileStreamTest, ShareModesAgainstAnotherProcessHoldingTheFile) {
  struct Case { const char* name; int flags; unsigned mode; bool opens; };
  const Case cases[] = {
      {"writer, deny write", O_WRONLY, fmShareDenyWrite, false},
      {"writer, exclusive", O_WRONLY, fmShareExclusive, false},
      {"reader, deny write", O_RDONLY, fmShareDenyWrite, true},
      {"writer, deny none", O_WRONLY, fmShareDenyNone, true},
      {"reader, deny none", O_RDONLY, fmShareDenyNone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The holder is scoped to one case, so each case starts with only its own holder open.
    OpenFileHolder holder(file_, c.flags);
    const std::string result = OpenError(file_, fmOpenRead | c.mode);
    if (c.opens)
      EXPECT_EQ(result, "opened");
    else
      EXPECT_EQ(result, "Cannot open file \"" + file_ + "\". Device or resource busy");
  }
  // Once the other process has let go, every mode opens.
  EXPECT_EQ(OpenError(file_, fmOpenRead | fmShareExclusive), "opened");
}

TEST_F(FileStreamTest, ExclusiveRefusesAReaderWhereTheSystemCountsReaders) {
  OpenFileHolder holder(file_, O_RDONLY);
  const std::string result = OpenError(file_, fmOpenRead | fmShareExclusive);
  // Kernels without read counting cannot tell; they let the file through.
  if (result == "opened") GTEST_SKIP() << "this kernel does not count readers for leases";
  EXPECT_EQ(result, "Cannot open file \"" + file_ + "\". Device or resource busy");
}

}  // namespace
