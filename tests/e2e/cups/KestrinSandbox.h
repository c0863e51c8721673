// The real kestrin binary in a folder of its own: a copy of the program with its PRINT
// folder, and HOME, the XDG folders and the runtime folder in temporary places, so
// that its registry (user.reg), its log and its "Print to PDF" output are the test's.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../diagnostics/TempDir.h"
#include "../../jobs/RasterReference.h"
#include "../../platform/qt/PdfReadback.h"

namespace cups_test {

namespace fs = std::filesystem;

// One raster page of `width` x `height` pixels in the job format.
inline std::string RasterPage(int width, int height, const std::function<bool(int x, int y)>& black) {
  PixelPage page{width, height, std::vector<bool>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) page.black[static_cast<std::size_t>(y) * width + x] = black(x, y);
  const std::vector<std::uint8_t> bytes = EncodePage(page);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string RasterJob(int pages, int width, int height, const std::function<bool(int, int)>& black) {
  std::string job;
  for (int page = 0; page < pages; ++page) job += RasterPage(width, height, black);
  return job;
}

class KestrinSandbox {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  KestrinSandbox() {
    fs::create_directories(Spool());
    fs::create_directories(root_ / "runtime");
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    fs::copy_file(KESTRIN_BINARY, root_ / "bin" / "kestrin");
  }

  // The user's hive with exception logging on and the printer settings; an empty
  // `printer` stores no "Printer" value.
  void StoreSettings(const std::string& printer, int copies) {
    char dword[16];
    std::snprintf(dword, sizeof dword, "%08x", static_cast<unsigned>(copies));
    std::string values = "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n";
    if (!printer.empty()) values += "\"Printer\"=\"" + printer + "\"\r\n";
    WriteHive(values + "\"Copies\"=dword:" + dword + "\r\n\r\n");
  }
  // The user's hive with exception logging on and no printer settings at all.
  void StoreNoSettings() { WriteHive(""); }

  // A job file `age_seconds` old (the queue prints the oldest first).
  void AddJob(const std::string& name, const std::string& bytes, int age_seconds = 0) {
    const fs::path path = Spool() / name;
    WriteFile(path, bytes);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age_seconds));
  }

  // Starts a queue run ("kestrin x"); `changes` are set in its environment, an empty
  // value removing the variable.
  pid_t Start(const Environment& changes = {}) const {
    Environment environment = {
        {"HOME", root_.string()}, {"XDG_CONFIG_HOME", (root_ / "config").string()},
        {"XDG_CONFIG_DIRS", (root_ / "config").string()}, {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
        {"LC_ALL", "C"}, {"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
        // The user's own choice of default queue would override the scheduler's.
        {"LPDEST", ""}, {"PRINTER", ""}};
    environment.insert(environment.end(), changes.begin(), changes.end());
    const std::string program = (root_ / "bin" / "kestrin").string();
    const pid_t child = fork();
    if (child == 0) {
      for (const auto& [name, value] : environment) {
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
      }
      execl(program.c_str(), program.c_str(), "x", static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
  }

  // The exit code of a started run, or 128 + the signal that ended it.
  static int Wait(pid_t child) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  int Run(const Environment& changes = {}) const { return Wait(Start(changes)); }

  fs::path Spool() const { return root_ / "bin" / "PRINT"; }
  std::vector<std::string> Waiting() const { return qt_test::FolderNames(Spool()); }
  std::string Log() const { return ReadFile(root_ / "bin" / "kestrin.log"); }
  // Where "Print to PDF" writes.
  std::vector<std::string> PdfFiles() const { return qt_test::FolderNames(root_ / "PDF"); }
  const fs::path& Root() const { return root_; }

 private:
  void WriteHive(const std::string& printer_settings) {
    WriteFile(root_ / "config" / "quillon" / "user.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n" + printer_settings +
                  "[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\r\n\"ExceptionLogging\"=dword:00000001\r\n");
  }

  TempDir dir_;
  const fs::path root_ = dir_.Path();
};

}  // namespace cups_test
