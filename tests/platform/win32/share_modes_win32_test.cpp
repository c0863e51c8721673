// Share modes: a job file still open for writing is recognised, file streams deny
// writers for as long as they are open, and the log is written while others may only
// read it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "ScratchDir.h"
#include "Win32Fixture.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/LogFile.h"
#include "platform/WriterProbe.h"

namespace {

class ShareModesTest : public testing::Test {
 protected:
  ShareModesTest() { WriteFile(file_, "job bytes"); }

  TempDir dir_;
  std::string file_ = dir_ / "job.txt";
};

struct HolderCase {
  const char* label;
  bool write;
  std::uint32_t shareMode;
  bool heldForWriting;
};

// The producer may let others read, write or both while it writes; any handle with
// write access counts. A reader does not, whatever it shares.
const HolderCase kHolders[] = {
    {"WriterSharingRead", true, kShareRead, true},
    {"WriterSharingAll", true, kShareRead | kShareWrite | kShareDelete, true},
    {"ReaderSharingRead", false, kShareRead, false},
    {"ReaderSharingAll", false, kShareRead | kShareWrite | kShareDelete, false},
};

TEST_F(ShareModesTest, WriterProbeSeesEveryHandleWithWriteAccess) {
  for (const HolderCase& c : kHolders) {
    HeldFile holder(file_, c.write, c.shareMode);
    ASSERT_TRUE(holder.IsOpen()) << c.label;
    EXPECT_EQ(HeldOpenForWriting(file_), c.heldForWriting) << c.label;
  }
  EXPECT_FALSE(HeldOpenForWriting(file_));
}

TEST_F(ShareModesTest, WriterProbeAnswersNoForWhatIsNotAFile) {
  std::filesystem::create_directory(dir_ / "folder");
  EXPECT_FALSE(HeldOpenForWriting(dir_ / "absent.txt"));
  EXPECT_FALSE(HeldOpenForWriting(dir_ / "folder"));
}

TEST_F(ShareModesTest, DenyWriteStreamFailsWhileAWriterHoldsTheFile) {
  HeldFile writer(file_, true, kShareRead | kShareWrite);
  ASSERT_TRUE(writer.IsOpen());
  try {
    TFileStream stream(file_, fmOpenRead | fmShareDenyWrite);
    FAIL() << "the stream opened a file that is being written";
  } catch (const EFOpenError& e) {
    EXPECT_THAT(e.Message(), testing::StartsWith("Cannot open file \"" + file_ + "\". "));
    EXPECT_GT(e.Message().size(), ("Cannot open file \"" + file_ + "\". ").size()) << "no system error text";
  }
}

struct StreamCase {
  const char* label;
  unsigned mode;
  bool readerMayOpen, writerMayOpen;
};

const StreamCase kStreams[] = {
    {"DenyWrite", fmOpenRead | fmShareDenyWrite, true, false},
    {"Exclusive", fmOpenRead | fmShareExclusive, false, false},
    {"DenyNone", fmOpenRead | fmShareDenyNone, true, true},
};

// The share mode holds for the stream's whole life, not only when it opens.
TEST_F(ShareModesTest, OpenStreamKeepsItsShareMode) {
  for (const StreamCase& c : kStreams) {
    TFileStream stream(file_, c.mode);
    HeldFile reader(file_, false, kShareRead | kShareWrite);
    HeldFile writer(file_, true, kShareRead | kShareWrite);
    EXPECT_EQ(reader.IsOpen(), c.readerMayOpen) << c.label;
    EXPECT_EQ(writer.IsOpen(), c.writerMayOpen) << c.label;
    if (!writer.IsOpen()) {
      EXPECT_EQ(writer.OpenError(), kErrorSharingViolation) << c.label;
    }
  }
}

TEST_F(ShareModesTest, StreamReadsTheWholeFile) {
  TFileStream stream(file_, fmOpenRead | fmShareDenyWrite);
  char buffer[32] = {};
  EXPECT_EQ(stream.Size(), 9);
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 9);
  EXPECT_STREQ(buffer, "job bytes");
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0);
  stream.Seek(4, soBeginning);
  EXPECT_EQ(stream.Read(buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "bytes");
}

TEST_F(ShareModesTest, MissingFileAndFolderCannotBeStreamed) {
  std::filesystem::create_directory(dir_ / "folder");
  EXPECT_THROW(TFileStream(dir_ / "absent.txt", fmOpenRead | fmShareDenyWrite), EFOpenError);
  EXPECT_THROW(TFileStream(dir_ / "folder", fmOpenRead | fmShareDenyWrite), EFOpenError);
}

bool Append(const std::string& path, const char* text) {
  return AppendToLogFile(path.c_str(), text, std::strlen(text), "\r\n\r\n", 4);
}

TEST_F(ShareModesTest, LogIsCreatedThenAppendedTo) {
  const std::string log = dir_ / "kestrin.log";
  EXPECT_TRUE(Append(log, "first"));
  EXPECT_TRUE(Append(log, "second"));
  EXPECT_EQ(ReadFile(log), "first\r\n\r\nsecond\r\n\r\n");
}

// Another program may read the log meanwhile; one that writes it, or shares nothing,
// costs the entry, and the log stays as it was.
TEST_F(ShareModesTest, LogEntryNeedsNoOtherWriter) {
  const std::string log = dir_ / "kestrin.log";
  ASSERT_TRUE(Append(log, "first"));
  {
    HeldFile reader(log, false, kShareRead | kShareWrite);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_TRUE(Append(log, "read meanwhile"));
  }
  {
    HeldFile writer(log, true, kShareRead | kShareWrite);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_FALSE(Append(log, "lost"));
  }
  {
    HeldFile exclusive(log, false, 0);
    ASSERT_TRUE(exclusive.IsOpen());
    EXPECT_FALSE(Append(log, "lost"));
  }
  EXPECT_EQ(ReadFile(log), "first\r\n\r\nread meanwhile\r\n\r\n");
}

TEST_F(ShareModesTest, LogInAMissingFolderIsLostQuietly) {
  EXPECT_FALSE(Append(dir_ / "absent\\kestrin.log", "lost"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "absent"));
}

}  // namespace
