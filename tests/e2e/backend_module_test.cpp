// The printing backends live in a module that the program loads, from its own folder
// only, when a run first needs a printer, a dialog or a window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/Version.h"
#include "support/Files.h"
#include "support/Installation.h"
#include "support/RasterReference.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCannotLoad = "The printing backends cannot be loaded: ";

class BackendModule : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.StoreNoSettings();  // exception logging on
    ASSERT_TRUE(fs::exists(sandbox_.BackendModule())) << "the build writes the module beside the program";
  }

  // Queues a text and a raster job, the two kinds the printing backends serve.
  void QueueJobs() {
    sandbox_.WriteJob("a.txt", 1700000000, "text\r\n");
    sandbox_.WriteJob("scan", 1700000100, RasterPage(16, 8, [](int x, int y) { return x == y; }));
  }

  Installation sandbox_;
};

// Somewhere a user, an environment or the current folder could put a module: none of
// them is the program's folder, so none may be loaded.
TEST_F(BackendModule, OnlyTheOneBesideTheProgramIsLoaded) {
  const struct {
    const char* name;
    bool in_working_folder;  // the folder the program is started in
    bool in_library_path;    // a folder that LD_LIBRARY_PATH names
  } cases[] = {
      {"nowhere", false, false},
      {"in the working folder", true, false},
      {"in a folder LD_LIBRARY_PATH names", false, true},
  };
  const fs::path module = sandbox_.BackendModule();
  const fs::path elsewhere = sandbox_.Scratch().Folder("lib");
  fs::rename(module, elsewhere / kBackendModuleFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(sandbox_.Root() / kBackendModuleFile);
    if (c.in_working_folder) fs::copy_file(elsewhere / kBackendModuleFile, sandbox_.Root() / kBackendModuleFile);
    fs::remove(sandbox_.LogFile());
    QueueJobs();
    const Installation::Environment environment = {
        sandbox_.NoCupsServer(), {"LD_LIBRARY_PATH", c.in_library_path ? elsewhere.string() : ""}};

    EXPECT_EQ(sandbox_.Run({"x"}, environment), 1);
    const std::string log = sandbox_.Log();
    EXPECT_NE(log.find(kCannotLoad + (fs::path(sandbox_.Program()).parent_path() / kBackendModuleFile).string()),
              std::string::npos)
        << log;
    EXPECT_EQ(sandbox_.Waiting(), (std::set<std::string>{"a.txt", "scan"})) << "no job is lost to the failure";
    EXPECT_TRUE(sandbox_.PdfFiles().empty());
  }

  // Back beside the program, the same jobs print.
  fs::rename(elsewhere / kBackendModuleFile, module);
  EXPECT_EQ(sandbox_.Run({"x"}, {sandbox_.NoCupsServer()}), 0) << sandbox_.Log();
  EXPECT_TRUE(sandbox_.Waiting().empty());
  EXPECT_EQ(sandbox_.PdfFiles(), (std::set<std::string>{"Varnholt.pdf", "Varnholt (2).pdf"}));
}

// A module left over from another build (its stamp differs from the program's) would
// run the program's classes as another compiler run laid them out.
TEST_F(BackendModule, OneFromAnotherBuildIsRefused) {
  const fs::path module = sandbox_.BackendModule();
  std::string bytes = ReadFile(module);
  const std::string marker = "kestrin-build:";
  const std::size_t stamp = bytes.find(marker);
  ASSERT_NE(stamp, std::string::npos) << "the module carries its build stamp";
  ASSERT_EQ(bytes.find(marker, stamp + 1), std::string::npos) << "and only once";
  char& first = bytes[stamp + marker.size()];
  first = first == 'x' ? 'y' : 'x';
  WriteFile(module, bytes);
  QueueJobs();

  EXPECT_EQ(sandbox_.Run({"x"}, {sandbox_.NoCupsServer()}), 1);
  EXPECT_NE(sandbox_.Log().find(kCannotLoad + module.string() + " belongs to another build of the program"),
            std::string::npos)
      << sandbox_.Log();
  EXPECT_EQ(sandbox_.Waiting(), (std::set<std::string>{"a.txt", "scan"})) << "no job is lost to the failure";
  EXPECT_TRUE(sandbox_.PdfFiles().empty());
}

// An administrator tells the installed version from the files themselves (the program
// has no version switch: every argument starts a queue run).
TEST_F(BackendModule, BothFilesCarryTheVersionAsText) {
  const std::string line = std::string("Kestrin ") + KestrinVersion() + '\0';
  for (const fs::path& file : {fs::path(sandbox_.Program()), sandbox_.BackendModule()}) {
    SCOPED_TRACE(file.string());
    EXPECT_NE(ReadFile(file).find(line), std::string::npos);
  }
}

// A module file that the loader cannot take as it is: a FIFO would hold the run in the
// loader for ever, with its locks, and a file cut short would crash the loader. Each
// fails the run with the reason instead, every job left in place.
TEST_F(BackendModule, OneThatIsNoRegularFileOrCutShortIsRefusedWithTheReason) {
  const fs::path module = sandbox_.BackendModule();
  const std::string whole = ReadFile(module);
  const struct {
    const char* name;
    std::size_t percent;  // of the module's bytes kept; 0: a FIFO in its place
    const char* reason;
  } cases[] = {
      {"a FIFO", 0, " is not a regular file"},
      {"cut to 10 %", 10, " is damaged: "},
      {"cut to 50 %", 50, " is damaged: "},
      {"cut to 99 %", 99, " is damaged: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(module);
    if (c.percent == 0) {
      ASSERT_EQ(mkfifo(module.c_str(), 0600), 0);
    } else {
      WriteFile(module, whole.substr(0, whole.size() * c.percent / 100));
    }
    fs::remove(sandbox_.LogFile());
    QueueJobs();

    EXPECT_EQ(sandbox_.Run({"x"}, {sandbox_.NoCupsServer()}), 1);
    EXPECT_NE(sandbox_.Log().find(kCannotLoad + module.string() + c.reason), std::string::npos) << sandbox_.Log();
    EXPECT_EQ(sandbox_.Waiting(), (std::set<std::string>{"a.txt", "scan"})) << "no job is lost to the failure";
    EXPECT_TRUE(sandbox_.PdfFiles().empty());
  }

  // A link to the whole module is followed, as the loader would.
  fs::remove(module);
  const fs::path elsewhere = fs::path(sandbox_.Scratch().Folder("lib")) / kBackendModuleFile;
  WriteFile(elsewhere, whole);
  fs::create_symlink(elsewhere, module);
  EXPECT_EQ(sandbox_.Run({"x"}, {sandbox_.NoCupsServer()}), 0) << sandbox_.Log();
  EXPECT_TRUE(sandbox_.Waiting().empty());
}

TEST_F(BackendModule, RunsThatPrintNothingDoNotNeedIt) {
  fs::remove(sandbox_.BackendModule());
  const struct {
    const char* name;
    bool settings;
  } cases[] = {{"no settings stored", false}, {"settings stored", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.settings)
      sandbox_.StoreSettings("Print to PDF", 2);
    else
      sandbox_.StoreNoSettings();
    EXPECT_EQ(sandbox_.Run({"x"}, {sandbox_.NoCupsServer()}), 0);
    EXPECT_FALSE(fs::exists(sandbox_.LogFile())) << sandbox_.Log();
  }
}

// The toolkit module is loaded only when a job needs it, but one that is missing or no
// regular file fails the run before its first job, as a missing printing module does:
// a job that turned out to need it would otherwise fail half printed.
TEST_F(BackendModule, AToolkitModuleMissingOrNoRegularFileFailsTheRunBeforeItsFirstJob) {
  const struct {
    const char* name;
    void (*spoil)(const fs::path&);
    const char* reason;
  } cases[] = {
      {"missing", [](const fs::path& module) { fs::remove(module); }, "cannot open shared object file"},
      {"a folder", [](const fs::path& module) { fs::remove(module), fs::create_directory(module); },
       "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path toolkit = sandbox_.ToolkitModule();
    fs::copy_file(toolkit, sandbox_.Root() / "kept.so", fs::copy_options::overwrite_existing);
    c.spoil(toolkit);
    fs::remove(sandbox_.LogFile());
    QueueJobs();
    EXPECT_EQ(sandbox_.Run({"x"}, {sandbox_.NoCupsServer()}), 1);
    EXPECT_NE(sandbox_.Log().find(kCannotLoad + toolkit.string()), std::string::npos) << sandbox_.Log();
    EXPECT_NE(sandbox_.Log().find(c.reason), std::string::npos) << sandbox_.Log();
    EXPECT_EQ(sandbox_.Waiting(), (std::set<std::string>{"a.txt", "scan"})) << "no job is lost to the failure";
    EXPECT_TRUE(sandbox_.PdfFiles().empty());
    fs::remove_all(toolkit);
    fs::rename(sandbox_.Root() / "kept.so", toolkit);
  }
}

TEST_F(BackendModule, TheSetupModeWithoutItFailsWithTheReason) {
  fs::remove(sandbox_.BackendModule());
  EXPECT_EQ(sandbox_.Run({}, {sandbox_.NoCupsServer()}), 1);
  EXPECT_NE(sandbox_.Log().find(kCannotLoad), std::string::npos) << sandbox_.Log();
}

}  // namespace
