// The real kestrin binary with something other than a regular file where its settings
// live. A FIFO in a hive's place once held the program in its first read, before it
// took the instance lock, so that every later run hung behind nothing; now such a hive
// counts as unreadable: the run prints on the default printer and leaves it in place.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../support/KestrinSandbox.h"

namespace {

namespace fs = std::filesystem;

// The exit code of the run, or -1 when it was still running after `limit` (it is then
// killed): a hang guard, not a measure of speed.
int WaitAtMost(pid_t child, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SettingsInHostilePlaces, AFifoInAHivesPlaceIsPassedOver) {
  for (const char* hive : {"user.reg", "system.reg"}) {
    SCOPED_TRACE(hive);
    KestrinSandbox sandbox;
    const fs::path fifo = sandbox.Root() / "config" / "quillon" / hive;
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    sandbox.AddJob("job.txt", "hello\r\n");

    EXPECT_EQ(WaitAtMost(sandbox.Start({sandbox.NoCupsServer()}), std::chrono::seconds(60)), 0);
    EXPECT_TRUE(sandbox.Waiting().empty());
    EXPECT_EQ(sandbox.PdfFiles(), std::vector<std::string>{"Varnholt.pdf"});
    EXPECT_TRUE(fs::is_fifo(fifo)) << "left in place";
  }
}

}  // namespace
