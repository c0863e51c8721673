// The real kestrin binary with something other than a regular file where its settings
// live. A FIFO in a hive's place once held the program in its first read, before it
// took the instance lock, so that every later run hung behind nothing; now such a hive
// counts as unreadable: the run prints on the default printer and leaves it in place.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/Installation.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsInHostilePlaces, AFifoInAHivesPlaceIsPassedOver) {
  for (const char* hive : {"config/quillon/user.reg", "xdg/quillon/system.reg"}) {
    SCOPED_TRACE(hive);
    Installation sandbox;
    const fs::path fifo = sandbox.Root() / hive;
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    sandbox.WriteJob("job.txt", UtcSeconds(2024, 6, 1), "hello\r\n");

    // A run still waiting after a minute is killed and counts as -1.
    EXPECT_EQ(sandbox.Run({"x"}, {sandbox.NoCupsServer()}), 0);
    EXPECT_TRUE(sandbox.Waiting().empty());
    EXPECT_EQ(sandbox.PdfFiles(), std::set<std::string>{"Varnholt.pdf"});
    EXPECT_TRUE(fs::is_fifo(fifo)) << "left in place";
  }
}

}  // namespace
