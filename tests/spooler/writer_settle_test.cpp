#include <gtest/gtest.h>

#include "spooler/WriterSettle.h"

namespace {

using std::chrono::milliseconds;

constexpr std::uint64_t kFileSecond = 10'000'000;
constexpr std::uint64_t kWritten = 134'000'000'000'000'000;  // some day in 2025, as a file time
constexpr milliseconds kBoot{7'000'000};                     // the monotonic clock at the start
constexpr milliseconds kInterval = std::chrono::seconds(kSettleSeconds);

TFileIdentity File(std::int64_t size, std::uint64_t lastWrite = kWritten, std::uint64_t index = 7) {
  return {1, index, size, MakeFileTime(lastWrite)};
}

// Finished means: the same size and last-write time seen twice, the interval apart by
// the monotonic clock. The file's own time counts for nothing, however old or new it
// is against any clock.
TEST(WriterSettle, FinishedOnlyWhenSeenUnchangedTheIntervalApart) {
  for (const std::uint64_t lastWrite : {kWritten - 3600 * kFileSecond, kWritten, kWritten + 3600 * kFileSecond}) {
    SCOPED_TRACE(lastWrite);
    TWriterSettle settle;
    const TFileIdentity file = File(10, lastWrite);
    EXPECT_EQ(settle.Ask(file, kBoot), saWait) << "seen once: never finished yet";
    EXPECT_EQ(settle.NextDue(), kBoot + kInterval);
    settle.Waited();
    EXPECT_EQ(settle.Ask(file, kBoot + kInterval - milliseconds(1)), saWait);
    EXPECT_EQ(settle.Ask(file, kBoot + kInterval), saSettled);
  }
}

// The folder's listing is the first observation: every file listed together is due at
// once, so one wait serves them all.
TEST(WriterSettle, FilesListedTogetherAreDueTogether) {
  TWriterSettle settle;
  for (std::uint64_t i = 1; i <= 100; ++i) settle.Observe(File(10, kWritten, i), kBoot);
  settle.NewPass();
  for (std::uint64_t i = 1; i <= 100; ++i)
    EXPECT_EQ(settle.Ask(File(10, kWritten, i), kBoot + milliseconds(i)), saWait);
  EXPECT_EQ(settle.NextDue(), kBoot + kInterval);
  settle.Waited();
  settle.NewPass();
  for (std::uint64_t i = 1; i <= 100; ++i)
    EXPECT_EQ(settle.Ask(File(10, kWritten, i), kBoot + kInterval), saSettled) << "file " << i;
}

TEST(WriterSettle, AChangeBeforeTheWaitStartsTheWatchAnewAndOneAfterItPassesTheFileOver) {
  TWriterSettle settle;
  settle.Observe(File(10), kBoot);
  const milliseconds changed = kBoot + milliseconds(500);
  EXPECT_EQ(settle.Ask(File(20, kWritten - kFileSecond), changed), saWait) << "a time set back is a change too";
  EXPECT_EQ(settle.NextDue(), changed + kInterval);
  settle.Waited();
  EXPECT_EQ(settle.Ask(File(30), changed + kInterval), saPassOver);
}

TEST(WriterSettle, OnlyFilesWaitingInThisPassSetTheNextDue) {
  TWriterSettle settle;
  EXPECT_EQ(settle.Ask(File(10, kWritten, 1), kBoot), saWait);
  EXPECT_EQ(settle.Ask(File(10, kWritten, 2), kBoot + milliseconds(1000)), saWait);
  settle.NewPass();
  EXPECT_EQ(settle.Ask(File(10, kWritten, 2), kBoot + milliseconds(1000)), saWait);
  EXPECT_EQ(settle.NextDue(), kBoot + milliseconds(1000) + kInterval)
      << "the first file (gone, or printed) no longer counts";
}

}  // namespace
