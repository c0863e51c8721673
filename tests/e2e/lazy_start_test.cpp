// A run that prints nothing never starts the window system: the binary is started
// with a display named and a window-system plugin that does not exist, which makes the
// application object abort the process the moment it is created.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <set>

#include "support/Installation.h"
#include "support/RasterReference.h"

namespace {

class LazyStart : public testing::Test {
 protected:
  int RunWithBrokenWindowSystem() {
    return sandbox_.Run({"x"}, {sandbox_.NoCupsServer(), {"DISPLAY", ":97"}, {"QT_QPA_PLATFORM", "no-such-plugin"}});
  }

  Installation sandbox_;
};

TEST_F(LazyStart, RunsThatPrintNothingNeverStartTheWindowSystem) {
  const struct {
    const char* name;
    bool settings;
    const char* ineligible;  // a file the queue leaves alone, or none
  } cases[] = {
      {"empty spool folder", false, nullptr},
      {"empty spool folder, settings stored", true, nullptr},
      {"only a read-only file", true, "old.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.settings)
      sandbox_.StoreSettings("Print to PDF", 1);
    else
      sandbox_.StoreNoSettings();
    if (c.ineligible) {
      sandbox_.WriteJob(c.ineligible, 1700000000, "text\r\n");
      chmod((sandbox_.Spool() / c.ineligible).c_str(), 0444);
    }
    EXPECT_EQ(RunWithBrokenWindowSystem(), 0);
  }
}

TEST_F(LazyStart, SettingsAreStillCheckedFirstAndFailTheRun) {
  // "Copies" stored as text: the run fails with the registry's error, as it always did.
  sandbox_.WriteUserHive("[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n\"Copies\"=\"2\"\r\n\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\r\n\"ExceptionLogging\"=dword:00000001\r\n");
  EXPECT_EQ(RunWithBrokenWindowSystem(), 1);
  EXPECT_NE(sandbox_.Log().find("Invalid data type for 'Copies'"), std::string::npos) << sandbox_.Log();
}

TEST_F(LazyStart, ARasterJobOntoPrintToPdfNeedsNoWindowSystem) {
  sandbox_.StoreNoSettings();
  sandbox_.WriteJob("scan", 1700000000, RasterPage(64, 40, [](int x, int y) { return x == y; }));
  EXPECT_EQ(RunWithBrokenWindowSystem(), 0);
  EXPECT_EQ(sandbox_.PdfFiles(), std::set<std::string>{"Varnholt.pdf"});
}

TEST_F(LazyStart, TheFirstTextJobStartsIt) {
  // The control: a job that needs fonts meets the broken window system.
  sandbox_.StoreNoSettings();
  sandbox_.WriteJob("a.txt", 1700000000, "text\r\n");
  EXPECT_NE(RunWithBrokenWindowSystem(), 0);
}

}  // namespace
