#include <gtest/gtest.h>

#include "spooler/WriterSettle.h"

namespace {

constexpr std::uint64_t kSecond = 10'000'000;
constexpr std::uint64_t kStart = 134'000'000'000'000'000;  // some day in 2025

TFileIdentity File(std::int64_t size, std::uint64_t lastWrite, std::uint64_t index = 7) {
  return {1, index, size, MakeFileTime(lastWrite)};
}
FILETIME At(std::uint64_t time) { return MakeFileTime(time); }

TEST(WriterSettle, AFileWrittenLongEnoughAgoIsFinishedAtOnce) {
  TWriterSettle settle;
  EXPECT_EQ(settle.Ask(File(10, kStart), At(kStart + kSettleSeconds * kSecond)), saSettled);
  EXPECT_EQ(settle.Ask(File(10, kStart, 8), At(kStart + kSettleSeconds * kSecond - 1)), saWait);
}

TEST(WriterSettle, AFreshFileIsFinishedOnceUnchangedForTheInterval) {
  TWriterSettle settle;
  const std::uint64_t written = kStart - kSecond / 2;
  EXPECT_EQ(settle.Ask(File(10, written), At(kStart)), saWait);
  EXPECT_EQ(FileTimeValue(settle.NextDue()), written + kSettleSeconds * kSecond) << "counted from the last write";
  settle.Waited();
  EXPECT_EQ(settle.Ask(File(10, written), At(written + kSettleSeconds * kSecond - 1)), saWait);
  EXPECT_EQ(settle.Ask(File(10, written), At(written + kSettleSeconds * kSecond)), saSettled);
}

TEST(WriterSettle, AFileThatChangesAfterAWaitIsPassedOver) {
  TWriterSettle settle;
  EXPECT_EQ(settle.Ask(File(10, kStart), At(kStart)), saWait);
  EXPECT_EQ(settle.Ask(File(20, kStart + kSecond), At(kStart + kSecond)), saWait) << "no wait yet: watched anew";
  settle.Waited();
  EXPECT_EQ(settle.Ask(File(30, kStart + 3 * kSecond), At(kStart + 3 * kSecond)), saPassOver);
}

// A last write in the future (a file server's clock ahead of ours) is not waited for
// until then, only for the interval from the moment the file was first seen.
TEST(WriterSettle, ALastWriteInTheFutureIsWaitedForOnlyTheInterval) {
  TWriterSettle settle;
  const TFileIdentity ahead = File(10, kStart + 3600 * kSecond);
  EXPECT_EQ(settle.Ask(ahead, At(kStart)), saWait);
  EXPECT_EQ(FileTimeValue(settle.NextDue()), kStart + kSettleSeconds * kSecond);
  settle.Waited();
  EXPECT_EQ(settle.Ask(ahead, At(kStart + kSettleSeconds * kSecond)), saSettled);
}

TEST(WriterSettle, OnlyFilesWaitingInThisPassSetTheNextDue) {
  TWriterSettle settle;
  EXPECT_EQ(settle.Ask(File(10, kStart, 1), At(kStart)), saWait);
  EXPECT_EQ(settle.Ask(File(10, kStart + kSecond, 2), At(kStart + kSecond)), saWait);
  settle.NewPass();
  EXPECT_EQ(settle.Ask(File(10, kStart + kSecond, 2), At(kStart + kSecond)), saWait);
  EXPECT_EQ(FileTimeValue(settle.NextDue()), kStart + kSecond + kSettleSeconds * kSecond)
      << "the first file (gone, or printed) no longer counts";
}

}  // namespace
