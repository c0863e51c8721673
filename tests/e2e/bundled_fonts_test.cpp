// A release carries Liberation Mono in fonts/ beside the program, for machines that
// have no font and no fontconfig configuration at all. There fontconfig once found no
// font, said so on the console, and the first text job faulted inside Qt and was lost.
// The run here takes place in a mount namespace of its own in which the system's font
// folders and fontconfig configuration are empty (so it needs root).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/Installation.h"

namespace {

namespace fs = std::filesystem;

// Empties the folders where fontconfig finds its configuration and the system's fonts,
// then starts the program (its path and arguments follow the script).
const std::vector<std::string> kWithoutSystemFonts = {
    "/usr/bin/unshare", "--mount", "/bin/sh", "-c",
    "for d in /etc/fonts /usr/share/fonts /usr/local/share/fonts /var/cache/fontconfig; do"
    "  if [ -d $d ]; then mount -t tmpfs none $d || exit 97; fi; done; exec \"$0\" \"$@\""};

TEST(BundledFonts, AMachineWithoutFontsPrintsWithThoseBesideTheProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: a mount namespace hides the system's fonts";
  const fs::path liberation = KESTRIN_FONT_FOLDER;
  ASSERT_TRUE(fs::exists(liberation / "LiberationMono-Regular.ttf"));
  Installation sandbox;
  const fs::path fonts = sandbox.Scratch().Folder("app/fonts");
  for (const auto& entry : fs::directory_iterator(liberation))
    if (entry.path().filename().string().rfind("LiberationMono-", 0) == 0)
      fs::copy_file(entry.path(), fonts / entry.path().filename());
  sandbox.StoreSettings("Print to PDF", 1);
  sandbox.WriteJob("report.txt", UtcSeconds(2024, 6, 1), "Hello\r\n");
  const fs::path console = sandbox.Root() / "console";

  EXPECT_EQ(Installation::Wait(sandbox.StartInto(console, {"x"}, {sandbox.NoCupsServer()}, kWithoutSystemFonts)), 0)
      << sandbox.Log();
  EXPECT_EQ(ReadFile(console), "");
  EXPECT_FALSE(fs::exists(sandbox.LogFile())) << sandbox.Log();
  ASSERT_EQ(sandbox.PdfFiles(), std::set<std::string>{"Varnholt.pdf"});
  EXPECT_NE(ReadFile(sandbox.PdfFolder() / "Varnholt.pdf").find("+LiberationMono"), std::string::npos)
      << "\"Courier New\" prints in Liberation Mono";
}

}  // namespace
