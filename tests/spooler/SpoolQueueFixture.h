// A queue run against a scratch folder: the program seems to lie in the folder, so its
// spool folder is <scratch>/PRINT/, and the job printers are replaced by a recorder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/PathUtils.h"
#include "spooler/SpoolQueue.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedSpoolActions.h"
#include "support/ScratchFolder.h"

struct JobCall {
  std::string kind;  // "text" or "raster"
  std::string name;  // file name within the spool folder
  bool operator==(const JobCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const JobCall& call) {
  return out << call.kind << ":" << call.name;
}

class SpoolQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    spool_ = scratch_.Folder("PRINT") + "/";
    // What the queue remembers between runs goes to the test's own state folder.
    environment_.Set("XDG_STATE_HOME", scratch_.Folder("state"));
    actions_->executablePath = [this] { return scratch_ / "kestrin"; };
    actions_->loadPrinterSettings = [this] {
      ++settingsLoads_;
      return StoredPrinterSettings{true, "Stored", 3};
    };
    actions_->startPrinter = [this](const StoredPrinterSettings& settings) {
      printerStarts_.push_back({settings.printer, calls_.size()});
    };
    actions_->printTextJob = [this](const std::string& path) { Record("text", path); };
    actions_->printRasterJob = [this](const std::string& path) { Record("raster", path); };
  }

  std::string Job(const std::string& name, long long seconds) {
    return scratch_.WriteAt("PRINT/" + name, seconds);
  }
  std::set<std::string> SpoolNames() const { return scratch_.Names("PRINT"); }

  // Called as each job prints, after it has been recorded; may raise.
  std::function<void(const std::string& name)> onPrint_;

  ScratchFolder scratch_;
  // What the queue calls; the real routines are back after each test.
  ScopedSpoolActions actions_;
  ScopedEnvironment environment_;
  std::string spool_;
  int settingsLoads_ = 0;
  // Each start of the printer: the settings' printer name, and how many jobs had
  // printed by then.
  std::vector<std::pair<std::string, std::size_t>> printerStarts_;
  std::vector<JobCall> calls_;

 private:
  void Record(const std::string& kind, const std::string& path) {
    ASSERT_EQ(ExtractFilePath(path), spool_);
    const std::string name = path.substr(spool_.size());
    EXPECT_TRUE(FileOrLinkExists(path)) << name << " is printed before it is deleted";
    calls_.push_back({kind, name});
    if (onPrint_) onPrint_(name);
  }
};
