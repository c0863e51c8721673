// A run that prints nothing never starts the window system: the binary is started
// with a display named and a window-system plugin that does not exist, which makes the
// application object abort the process the moment it is created. A run that prints
// only what the printing module measures by itself (raster jobs, text in "Courier New"
// of Latin characters on "Print to PDF") never loads the toolkit module at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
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

TEST_F(LazyStart, ATextJobOfLatinTextOntoPrintToPdfNeedsNoWindowSystem) {
  sandbox_.StoreNoSettings();
  sandbox_.WriteJob("a.txt", 1700000000, "Caf\x82 cr\x8Ame, 100 % plain text\r\n");
  EXPECT_EQ(RunWithBrokenWindowSystem(), 0) << sandbox_.Log();
  EXPECT_EQ(sandbox_.PdfFiles(), std::set<std::string>{"Varnholt.pdf"});
}

TEST_F(LazyStart, TheFirstTextOnlyTheToolkitMeasuresStartsIt) {
  // The control: a control character is measured in its text, by the toolkit, which
  // meets the broken window system.
  sandbox_.StoreNoSettings();
  sandbox_.WriteJob("a.txt", 1700000000, "text\x01\r\n");
  EXPECT_NE(RunWithBrokenWindowSystem(), 0);
}

// A toolkit module that is there but cannot be loaded (here the printing module under
// its name, which has no toolkit entry) shows whether a run loads it.
class ToolkitThatCannotLoad : public LazyStart {
 protected:
  void SetUp() override {
    sandbox_.StoreNoSettings();  // exception logging on
    std::filesystem::copy_file(sandbox_.BackendModule(), sandbox_.ToolkitModule(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  int Run() { return sandbox_.Run({"x"}, {sandbox_.NoCupsServer()}); }
};

TEST_F(ToolkitThatCannotLoad, IsNotNeededForLatinTextInCourierNewOrForRasterJobs) {
  sandbox_.WriteJob("a.txt", 1700000000, "Caf\x82 cr\x8Ame\r\n\x0C\r\npage two\r\n");
  sandbox_.WriteJob("scan", 1700000100, RasterPage(64, 40, [](int x, int y) { return x == y; }));
  EXPECT_EQ(Run(), 0) << sandbox_.Log();
  EXPECT_EQ(sandbox_.PdfFiles(), (std::set<std::string>{"Varnholt.pdf", "Varnholt (2).pdf"}));
  EXPECT_TRUE(sandbox_.Waiting().empty());
}

// Met in the middle of a job, the toolkit's failure must not pass for a printed job:
// the line printer takes no measuring failure as fatal, so without more the text would
// be left out, the PDF published and the job deleted.
TEST_F(ToolkitThatCannotLoad, AJobWhoseTextNeedsItIsKeptAndNothingIsPublished) {
  const struct {
    const char* name;
    const char* locale;
    const char* text;
  } cases[] = {
      {"a control character", "C", "plain line\r\nthen one with \x01 in it\r\n"},
      {"Cyrillic letters", "ru_RU.UTF-8", "\x80\x81\x82 \xAE\xA4\xA8\xAD\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(sandbox_.LogFile());
    sandbox_.WriteJob("a.txt", 1700000000, c.text);
    EXPECT_EQ(sandbox_.Run({"x"}, {sandbox_.NoCupsServer(), {"LC_ALL", c.locale}}), 1);
    EXPECT_EQ(sandbox_.Waiting(), std::set<std::string>{"a.txt"});
    EXPECT_TRUE(sandbox_.PdfFiles().empty());
    EXPECT_NE(sandbox_.Log().find("EPrinterUnavailable"), std::string::npos) << sandbox_.Log();
    EXPECT_NE(sandbox_.Log().find("kestrin-qt.so"), std::string::npos) << sandbox_.Log();
  }
}

}  // namespace
