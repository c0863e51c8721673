// Shared setup of the Qt backend tests: the offscreen application, a private HOME and
// the C locale (A4 paper), plus small helpers that read PDF files back through
// poppler-utils.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtBackends.h"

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

// Standard output of a shell command.
inline std::string Shell(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The first page of a PDF rendered in grey at `dpi` (pdftoppm).
struct GrayPage {
  int width = 0, height = 0;
  std::string pixels;
  // 0 black .. 255 white.
  int At(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]); }
};

inline GrayPage RenderGray(const std::filesystem::path& pdf, int dpi) {
  const std::string pgm = Shell("pdftoppm -f 1 -l 1 -r " + std::to_string(dpi) + " -gray " + Quoted(pdf));
  GrayPage page;
  int max = 0, offset = 0;
  if (sscanf(pgm.c_str(), "P5 %d %d %d%n", &page.width, &page.height, &max, &offset) != 3) return {};
  page.pixels = pgm.substr(static_cast<std::size_t>(offset) + 1);
  if (page.pixels.size() < static_cast<std::size_t>(page.width) * page.height) return {};
  return page;
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qt_test
