// The real kestrin binary in a folder of its own, for the end-to-end tests: a copy of
// the program in bin/ with its PRINT folder beside it, and HOME, the XDG folders and
// the runtime folder in the same temporary folder, so that its registry (user.reg),
// its log and its "Print to PDF" output are the test's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../jobs/RasterReference.h"
#include "../platform/qt/PdfReadback.h"
#include "ChildProcess.h"
#include "TempDir.h"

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
  // Variables changed in the program's environment; an empty value removes one.
  using Environment = std::vector<std::pair<std::string, std::string>>;

  explicit KestrinSandbox(const std::string& program = "kestrin") {
    std::filesystem::create_directories(Spool());
    std::filesystem::create_directories(root_ / "runtime");
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
    InstallProgramAs(program);
  }

  // Copies the binary to bin/`name`: the program that later runs start.
  void InstallProgramAs(const std::string& name) {
    program_ = root_ / "bin" / name;
    std::filesystem::copy_file(KESTRIN_BINARY, program_, std::filesystem::copy_options::overwrite_existing);
  }

  // The user's hive: the .reg header, then `keys`.
  void WriteUserHive(const std::string& keys) const {
    WriteFile(root_ / "config" / "quillon" / "user.reg", "Windows Registry Editor Version 5.00\r\n\r\n" + keys);
  }

  // The user's hive with exception logging on and the printer settings; an empty
  // `printer` stores no "Printer" value.
  void StoreSettings(const std::string& printer, int copies) const {
    char dword[16];
    std::snprintf(dword, sizeof dword, "%08x", static_cast<unsigned>(copies));
    std::string values = "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n";
    if (!printer.empty()) values += "\"Printer\"=\"" + printer + "\"\r\n";
    WriteHiveWithLogging(values + "\"Copies\"=dword:" + dword + "\r\n\r\n");
  }
  // The user's hive with exception logging on and no printer settings at all.
  void StoreNoSettings() const { WriteHiveWithLogging(""); }

  // A job file `age_seconds` old (the queue prints the oldest first).
  void AddJob(const std::string& name, const std::string& bytes, int age_seconds = 0) const {
    const std::filesystem::path path = Spool() / name;
    WriteFile(path, bytes);
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age_seconds));
  }

  // CUPS_SERVER naming a socket nobody listens on: no scheduler answers the run, so
  // the built-in "Print to PDF" printer is the default.
  std::pair<std::string, std::string> NoCupsServer() const {
    return {"CUPS_SERVER", (root_ / "no-cups.sock").string()};
  }

  // Starts the program with `arguments` (a queue run: "kestrin x") and its
  // environment pointing here, then `changes` applied.
  pid_t Start(const Environment& changes = {}, const std::vector<std::string>& arguments = {"x"}) const {
    Environment environment = {
        {"HOME", root_.string()}, {"XDG_CONFIG_HOME", (root_ / "config").string()},
        {"XDG_CONFIG_DIRS", (root_ / "config").string()}, {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
        {"LC_ALL", "C"}, {"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
        // The user's own choice of default queue would override the scheduler's.
        {"LPDEST", ""}, {"PRINTER", ""}};
    environment.insert(environment.end(), changes.begin(), changes.end());
    std::vector<std::pair<const char*, const char*>> settings;
    for (const auto& [name, value] : environment)
      settings.emplace_back(name.c_str(), value.empty() ? nullptr : value.c_str());
    return StartProgram(program_.string(), arguments, settings);
  }

  // The exit code of a started run, or 128 + the signal that ended it.
  static int Wait(pid_t child) { return WaitForProgram(child); }

  int Run(const Environment& changes = {}, const std::vector<std::string>& arguments = {"x"}) const {
    return Wait(Start(changes, arguments));
  }

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Spool() const { return root_ / "bin" / "PRINT"; }
  std::vector<std::string> Waiting() const { return qt_test::FolderNames(Spool()); }
  // The log of a program installed as "kestrin".
  std::filesystem::path LogFile() const { return root_ / "bin" / "kestrin.log"; }
  std::string Log() const { return ReadFile(LogFile()); }
  // Where "Print to PDF" writes.
  std::filesystem::path PdfFolder() const { return root_ / "PDF"; }
  std::vector<std::string> PdfFiles() const { return qt_test::FolderNames(PdfFolder()); }

 private:
  void WriteHiveWithLogging(const std::string& printer_settings) const {
    WriteUserHive(printer_settings +
                  "[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\r\n\"ExceptionLogging\"=dword:00000001\r\n");
  }

  TempDir dir_{"kestrin-sandbox"};
  const std::filesystem::path root_ = dir_.Path();
  std::filesystem::path program_;
};
