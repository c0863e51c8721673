// The Qt backend for line printer tests: offscreen application, a private HOME (where
// "Print to PDF" writes), the C locale, real progress windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Forms.h"
#include "platform/qt/QtBackends.h"

class QtLinePrintEnvironment : public ::testing::Environment {
 public:
  static std::filesystem::path& Home() {
    static std::filesystem::path home;
    return home;
  }

  void SetUp() override {
    char pattern[] = "/tmp/kestrin-lineprint-qt-XXXXXX";
    Home() = mkdtemp(pattern);
    setenv("HOME", Home().c_str(), 1);
    setenv("LC_ALL", "C", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    InstallQtPlatform(argc_, argv_);
    InstallQtProgressWindow();
  }
  void TearDown() override {
    Application().DestroyForms();
    ShutdownQtPlatform();
    std::filesystem::remove_all(Home());
  }

 private:
  int argc_ = 1;
  char name_[24] = "kestrin-lineprint-test";
  char* argv_[2] = {name_, nullptr};
};

// Standard output of a shell command.
inline std::string ShellOutput(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}
