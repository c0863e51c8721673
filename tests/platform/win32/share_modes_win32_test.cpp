// Share modes: a job file still open for writing is recognised, a held job file
// refuses writers and is read through its own open, file streams deny writers for as
// long as they are open, and the log is written while others may only read it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/ScratchFolder.h"
#include "support/Win32Fixture.h"
#include "platform/Exceptions.h"
#include "platform/FileSearch.h"
#include "platform/FileStream.h"
#include "platform/system/JobFile.h"
#include "platform/system/LogFile.h"

namespace {

class ShareModesTest : public testing::Test {
 protected:
  ShareModesTest() { WriteFile(file_, "job bytes"); }

  // The entry as a folder listing sees it.
  static TFileIdentity Listed(const std::string& path) {
    WIN32_FIND_DATAA data;
    const HFINDFILE search = FindFirstFileA(path, data);
    EXPECT_NE(search, nullptr) << path;
    FindClose(search);
    return data.identity;
  }

  ScratchFolder dir_;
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

TEST_F(ShareModesTest, JobFileSeesEveryHandleWithWriteAccess) {
  const TFileIdentity listed = Listed(file_);
  for (const HolderCase& c : kHolders) {
    HeldFile holder(file_, c.write, c.shareMode);
    ASSERT_TRUE(holder.IsOpen()) << c.label;
    TJobFile job(file_, listed);
    ASSERT_EQ(job.Result(), joOpen) << c.label;
    EXPECT_EQ(job.Writers(), c.heldForWriting ? wsWriting : wsNoWriter) << c.label;
  }
  TJobFile job(file_, listed);
  EXPECT_EQ(job.Writers(), wsNoWriter);
}

// A producer that shares nothing at all still leaves the entry to be looked at: it
// counts as writing, never as a failed job.
TEST_F(ShareModesTest, JobFileHeldSharingNothingCountsAsWriting) {
  const TFileIdentity listed = Listed(file_);
  HeldFile writer(file_, true, 0);
  ASSERT_TRUE(writer.IsOpen());
  TJobFile job(file_, listed);
  ASSERT_EQ(job.Result(), joOpen);
  EXPECT_EQ(job.Writers(), wsWriting);
  EXPECT_THROW(TFileStream(file_, fmOpenRead | fmShareDenyWrite), EFOpenError);
}

TEST_F(ShareModesTest, JobFileIsChangedWhenTheEntryIsNoLongerTheListedFile) {
  const TFileIdentity listed = Listed(file_);
  std::filesystem::create_directory(dir_ / "folder");
  EXPECT_EQ(TJobFile(dir_ / "absent.txt", listed).Result(), joChanged);
  EXPECT_EQ(TJobFile(dir_ / "folder", Listed(dir_ / "folder")).Result(), joChanged);
  WriteFile(dir_ / "other.txt", "other bytes");
  EXPECT_EQ(TJobFile(dir_ / "other.txt", listed).Result(), joChanged);
}

// While the queue holds a job, writers are refused, the job printers' streams (even
// an exclusive one) read through the queue's open, and the entry can be deleted.
// Windows keeps a deleted file's name until the last handle on it closes (or, with
// the newer delete semantics, drops it at once): the name is surely gone once the
// queue lets the job go.
TEST_F(ShareModesTest, HeldJobFileRefusesWritersAndIsReadThroughItsOpen) {
  {
    TJobFile job(file_, Listed(file_));
    ASSERT_EQ(job.Result(), joOpen);
    EXPECT_TRUE(job.Identity() == Listed(file_));
    HeldFile writer(file_, true, kShareRead | kShareWrite | kShareDelete);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.OpenError(), kErrorSharingViolation);
    {
      TFileStream stream(file_, fmOpenRead | fmShareExclusive);
      char buffer[16] = {};
      EXPECT_EQ(stream.Read(buffer, sizeof buffer), 9);
      EXPECT_STREQ(buffer, "job bytes");
    }
    EXPECT_TRUE(job.StillNamedBy(file_));
    EXPECT_TRUE(std::filesystem::remove(file_));
  }
  EXPECT_FALSE(std::filesystem::exists(file_));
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
