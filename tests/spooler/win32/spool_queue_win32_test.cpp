// The queue run over the system's own directory search, attributes, file times and
// share modes; the job printers only record what they are given.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSearch.h"
#include "platform/PathUtils.h"
#include "spooler/SpoolQueue.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/Win32Fixture.h"

namespace {

// 2024-05-06 10:00:00 UTC as a file time, and a day.
constexpr std::uint64_t kT0 = 133'594'632'000'000'000;
constexpr std::uint64_t kDay = 86'400ull * 10'000'000;

class SpoolQueueWin32Test : public testing::Test {
 protected:
  SpoolQueueWin32Test() {
    std::filesystem::create_directory(dir_ / "PRINT");
    SpoolActions& actions = SpoolQueueActions();
    actions.executablePath = [this] { return dir_ / "kestrin.exe"; };
    actions.loadPrinterSettings = [] { return StoredPrinterSettings{}; };
    actions.startPrinter = [](const StoredPrinterSettings&) {};
    actions.printTextJob = [this](const std::string& path) { Record(path); };
    actions.printRasterJob = [this](const std::string& path) { Record(path); };
  }
  ~SpoolQueueWin32Test() override {
    for (const std::string& name : Names()) SetAttributes(Spool(name), FILE_ATTRIBUTE_NORMAL);
    SpoolQueueActions() = DefaultSpoolActions();
  }

  std::string Spool(const std::string& name) const { return dir_ / ("PRINT\\" + name); }
  std::string Job(const std::string& name, std::uint64_t written) {
    WriteFile(Spool(name), "job");
    EXPECT_TRUE(SetLastWriteTime(Spool(name), written)) << name;
    return Spool(name);
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() / "PRINT")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  ScratchFolder dir_;
  std::vector<std::string> printed_;
  std::function<void(const std::string& name)> onPrint_;

 private:
  void Record(const std::string& path) {
    ASSERT_EQ(ExtractFilePath(path), Spool(""));
    printed_.push_back(path.substr(Spool("").size()));
    if (onPrint_) onPrint_(printed_.back());
  }
};

TEST_F(SpoolQueueWin32Test, PrintsOldestFirstByTheLastWriteTime) {
  Job("second.txt", kT0 + kDay);
  Job("third", kT0 + 2 * kDay);
  Job("first", kT0);
  ProcessSpool();
  EXPECT_EQ(printed_, (std::vector<std::string>{"first", "second.txt", "third"}));
  EXPECT_TRUE(Names().empty());
}

// Every attribute but the archive bit makes an entry ineligible: it is neither printed
// nor deleted.
TEST_F(SpoolQueueWin32Test, EntriesWithOtherAttributesStay) {
  const std::pair<const char*, std::uint32_t> kept[] = {
      {"read-only.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
      {"hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
      {"system.txt", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const auto& [name, attributes] : kept) {
    Job(name, kT0);
    ASSERT_TRUE(SetAttributes(Spool(name), attributes)) << name;
  }
  std::filesystem::create_directory(Spool("sub"));
  WriteFile(Spool("sub\\inner.txt"), "job");
  Job("eligible.txt", kT0 + kDay);

  ProcessSpool();
  EXPECT_EQ(printed_, std::vector<std::string>{"eligible.txt"});
  EXPECT_EQ(Names(), (std::set<std::string>{"read-only.txt", "hidden.txt", "system.txt", "sub"}));
  EXPECT_TRUE(std::filesystem::exists(Spool("sub\\inner.txt")));
}

// A file whose archive bit was cleared is reported with the "normal" marker alone and
// stays too. Wine keeps that state only where the file system stores DOS attributes.
TEST_F(SpoolQueueWin32Test, FileWithoutTheArchiveBitStays) {
  Job("archived.txt", kT0);
  ASSERT_TRUE(SetAttributes(Spool("archived.txt"), FILE_ATTRIBUTE_NORMAL));
  if (AttributesOf(Spool("archived.txt")) != FILE_ATTRIBUTE_NORMAL) {
    GTEST_SKIP() << "Wine did not keep the cleared archive bit on this file system";
  }
  ProcessSpool();
  EXPECT_TRUE(printed_.empty());
  EXPECT_EQ(Names(), std::set<std::string>{"archived.txt"});
}

// The producer still has the file open for writing: younger files print meanwhile, and
// the file is taken by the first pick after the producer has closed it.
TEST_F(SpoolQueueWin32Test, FileStillBeingWrittenWaits) {
  const std::string busy = Job("busy.txt", kT0);
  Job("younger", kT0 + kDay);
  auto writer = std::make_unique<HeldFile>(busy, true, kShareRead | kShareWrite | kShareDelete);
  ASSERT_TRUE(writer->IsOpen());
  ProcessSpool();
  EXPECT_EQ(printed_, std::vector<std::string>{"younger"});
  EXPECT_EQ(Names(), std::set<std::string>{"busy.txt"});

  Job("last", kT0 + 2 * kDay);
  printed_.clear();
  onPrint_ = [&](const std::string&) { writer.reset(); };
  ProcessSpool();
  EXPECT_EQ(printed_, (std::vector<std::string>{"last", "busy.txt"}));
  EXPECT_TRUE(Names().empty());
}

// A producer that opens the file for writing again while its job prints is refused:
// the queue holds the job denying writers, so what printed is what gets deleted, once.
// (On Linux, with no such share modes, the file is kept instead.)
TEST_F(SpoolQueueWin32Test, FileCannotBeReopenedDuringItsJob) {
  const std::string reopened = Job("reopened", kT0);
  Job("next", kT0 + kDay);
  std::unique_ptr<HeldFile> writer;
  onPrint_ = [&](const std::string& name) {
    if (name == "reopened") writer = std::make_unique<HeldFile>(reopened, true, kShareRead | kShareWrite);
  };
  ProcessSpool();
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(writer->IsOpen());
  EXPECT_EQ(writer->OpenError(), kErrorSharingViolation);
  EXPECT_EQ(printed_, (std::vector<std::string>{"reopened", "next"}));
  EXPECT_TRUE(Names().empty());
}

// A job whose file cannot be deleted prints once: the user's record under
// %LOCALAPPDATA%\Quillon\printed, one file per entry, remembers it; the entries of
// another spool folder stay; a record that is no folder is put right at the cost of
// what it hid; while none can be kept, such a job waits unprinted.
TEST_F(SpoolQueueWin32Test, AJobThatCannotBeDeletedPrintsOnce) {
  ScopedEnvironment environment;
  environment.Set("LOCALAPPDATA", dir_.Folder("local"));
  const std::string record = dir_ / "local\\Quillon\\printed";
  SpoolActions& actions = SpoolQueueActions();
  actions.deleteFile = [](const std::string& path) { return !path.ends_with("stuck") && DeleteFile(path); };
  actions.mayDeleteFile = [](const std::string& path) { return !path.ends_with("stuck"); };
  Job("stuck", kT0);
  const auto run = [this] {
    printed_.clear();
    ProcessSpool();
    return printed_.size();
  };
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(run(), 0u) << "remembered";

  // Another installation's run keeps its own entry beside this one's.
  const SpoolActions thisInstallation = actions;
  actions.executablePath = [this] { return dir_ / "other\\kestrin.exe"; };
  actions.printRasterJob = [](const std::string&) {};
  std::filesystem::create_directories(dir_.Path() / "other" / "PRINT");
  WriteFile(dir_ / "other\\PRINT\\stuck", "job");
  ProcessSpool();
  actions = thisInstallation;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(record), {}), 2);
  EXPECT_EQ(run(), 0u);

  std::filesystem::remove_all(record);
  WriteFile(record, "damaged");
  EXPECT_EQ(run(), 1u) << "hidden by the damage";
  EXPECT_EQ(run(), 0u) << "remembered again";

  std::filesystem::remove_all(dir_.Path() / "local");
  WriteFile(dir_ / "local", "no folder");
  EXPECT_EQ(run(), 0u) << "neither deleted nor remembered: not printed";
  EXPECT_EQ(Names(), std::set<std::string>{"stuck"});
}

TEST_F(SpoolQueueWin32Test, MayDeleteFileForecastsTheDeletion) {
  EXPECT_TRUE(MayDeleteFile(Job("plain", kT0)));
  const std::string readOnly = Job("read-only", kT0);
  ASSERT_TRUE(SetAttributes(readOnly, FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(MayDeleteFile(readOnly));
  EXPECT_FALSE(MayDeleteFile(Spool("missing")));
}

}  // namespace
