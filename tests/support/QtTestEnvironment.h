// Shared setup of the Qt backend tests: the offscreen application, a private HOME and
// the C locale (A4 paper).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/qt/QtApplication.h"
#include "platform/qt/QtBackends.h"
#include "support/PdfReadback.h"

namespace qt_test {

inline std::filesystem::path& Home() {
  static std::filesystem::path home;
  return home;
}

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/kestrin-qt-XXXXXX";
    Home() = mkdtemp(pattern);
    setenv("HOME", Home().c_str(), 1);
    setenv("LC_ALL", "C", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    InstallQtPlatform(argc_, argv_);
    RequireQtApplication();  // the tests use Qt directly, not only through the backend
  }
  void TearDown() override {
    ShutdownQtPlatform();
    std::filesystem::remove_all(Home());
  }

 private:
  int argc_ = 1;
  char name_[16] = "kestrin-test";
  char* argv_[2] = {name_, nullptr};
};

}  // namespace qt_test
