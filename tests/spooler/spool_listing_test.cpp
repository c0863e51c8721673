// The listing the queue keeps between jobs: read again after any change but the
// run's own deletions, and always in the fallback without a watch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "platform/system/FolderWatch.h"
#include "platform/PathUtils.h"
#include "spooler/SpoolListing.h"

namespace {

const long long t0 = UtcSeconds(2024, 5, 6, 10, 0, 0);

// Keeps the listing's order so that tests compare order as well as names.
std::vector<std::string> Names(const std::vector<SpoolEntry>& entries) {
  std::vector<std::string> names;
  for (const SpoolEntry& entry : entries) names.push_back(entry.name);
  return names;
}

class SpoolListingTest : public ::testing::Test {
 protected:
  SpoolListingTest() {
    // Stamps are 10 s apart, so newest first is job2, job1, job0.
    for (int i = 0; i < 3; ++i) folder_.WriteAt("job" + std::to_string(i), t0 + i * 10);
  }
  // The listing is given a folder ending in a delimiter, as Folder() + "sub/" below also shows.
  std::string Folder() const { return IncludeTrailingPathDelimiter(folder_.Path().string()); }
  // The tests of what a watch saves skip where the system gives none (the Windows
  // build has none yet); the fallback's own tests below run everywhere.
  bool SystemWatches() const { return TFolderWatch(Folder()).Watching(); }

  ScratchFolder folder_;
};

// Only usable inside a fixture body, because it calls the member SystemWatches().
#define SKIP_WITHOUT_A_WATCH() \
  if (!SystemWatches()) GTEST_SKIP() << "no folder watch on this system: the listing is read before every job"

TEST_F(SpoolListingTest, OurOwnDeletionsNeedNoNewRead) {
  SKIP_WITHOUT_A_WATCH();
  TSpoolListing listing(Folder(), true);
  EXPECT_EQ(Names(listing.NewestFirst()), (std::vector<std::string>{"job2", "job1", "job0"}));
  ASSERT_TRUE(DeleteFile(folder_ / "job0"));
  // Reports the run's own deletion so the listing drops the entry without rereading; Reads() stays
  // 1 throughout.
  listing.Removed("job0");
  EXPECT_EQ(Names(listing.NewestFirst()), (std::vector<std::string>{"job2", "job1"}));
  ASSERT_TRUE(DeleteFile(folder_ / "job1"));
  listing.Removed("job1");
  EXPECT_EQ(Names(listing.NewestFirst()), std::vector<std::string>{"job2"});
  EXPECT_EQ(listing.Reads(), 1);
}

// Each change of someone else's is seen before the next answer.
TEST_F(SpoolListingTest, AnyOtherChangeIsReadAtOnce) {
  SKIP_WITHOUT_A_WATCH();
  struct Change {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> after;
  };
  std::unique_ptr<std::ofstream> writer;
  // The changes build on one another in order. Restamped to t0 - 20, job2 moves last; job1 made
  // read-only drops out; the renamed job0 keeps its stamp t0 and so leads. The writer is held open
  // in `writer` so that closing it later counts as a change of its own.
  const Change changes[] = {
      {"a new file", [&] { folder_.WriteAt("older", t0 - 10); }, {"job2", "job1", "job0", "older"}},
      {"a file removed by another", [&] { std::filesystem::remove(folder_ / "older"); }, {"job2", "job1", "job0"}},
      {"a new stamp", [&] { ScratchFolder::SetLastWriteTime(folder_ / "job2", t0 - 20); }, {"job1", "job0", "job2"}},
      {"made read-only", [&] {
         std::filesystem::permissions(folder_ / "job1", std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::remove);
       }, {"job0", "job2"}},
      {"a rename", [&] { std::filesystem::rename(folder_ / "job0", folder_ / "renamed"); }, {"renamed", "job2"}},
      {"written", [&] {
         writer = std::make_unique<std::ofstream>(folder_ / "renamed", std::ios::binary | std::ios::app);
         *writer << "more" << std::flush;
       }, {"renamed", "job2"}},
  };
  TSpoolListing listing(Folder(), true);
  listing.NewestFirst();
  // Counted from after the first read, so each change must cost exactly one more read.
  int reads = listing.Reads();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    EXPECT_EQ(Names(listing.NewestFirst()), change.after);
    EXPECT_EQ(listing.Reads(), ++reads);
  }
  writer.reset();
  listing.NewestFirst();
  EXPECT_EQ(listing.Reads(), ++reads) << "closed after writing";
  listing.NewestFirst();
  EXPECT_EQ(listing.Reads(), reads) << "nothing changed";
  // Forces a read even though the folder did not change.
  listing.Invalidate();
  listing.NewestFirst();
  EXPECT_EQ(listing.Reads(), ++reads) << "the queue found an entry changed";
}

TEST_F(SpoolListingTest, ReadingTheFilesIsNoChange) {
  SKIP_WITHOUT_A_WATCH();
  TSpoolListing listing(Folder(), true);
  listing.NewestFirst();
  // Opening and reading a file does not count as a change.
  EXPECT_EQ(ReadFile(folder_ / "job1"), "job");
  listing.NewestFirst();
  EXPECT_EQ(listing.Reads(), 1);
}

TEST_F(SpoolListingTest, WithoutAWatchTheFolderIsReadEveryTime) {
  TSpoolListing listing(Folder(), false);
  listing.NewestFirst();
  listing.NewestFirst();
  EXPECT_EQ(listing.Reads(), 2);
}

TEST_F(SpoolListingTest, AFolderThatGoesIsEmptyAndStaysRead) {
  // No skip here. The folder is missing, so the answer is empty and no watch is set; the next call
  // reads again and finds the job created since.
  TSpoolListing listing(Folder() + "sub/", true);
  EXPECT_TRUE(listing.NewestFirst().empty()) << "missing";
  folder_.Folder("sub");
  folder_.WriteAt("sub/job", t0);
  EXPECT_EQ(Names(listing.NewestFirst()), std::vector<std::string>{"job"}) << "no watch on a missing folder";
}

}  // namespace
