// Shared setup of the Qt backend tests: the printing and toolkit backends, the
// offscreen application, a private HOME and the C locale (A4 paper).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/BackendModule.h"
#include "platform/Printers.h"
#include "platform/print/PrintBackends.h"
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
    // Both modules' backends, linked in: the printer device, and the toolkit it asks.
    InstallPrintBackends();
    InstallQtPlatform(argc_, argv_);
    SetToolkitProvider(QtToolkit);
    RequireQtApplication();  // the tests use Qt directly, not only through the backend
  }
  void TearDown() override {
    ShutdownQtPlatform();
    SetToolkitProvider(nullptr);
    SetPrintDeviceFactory(nullptr);
    std::filesystem::remove_all(Home());
  }

 private:
  int argc_ = 1;
  char name_[16] = "kestrin-test";
  char* argv_[2] = {name_, nullptr};
};

}  // namespace qt_test
