// A program copied alone into a scratch folder, as a host would install it: app/<name>
// with its PRINT folder and the backend module it loads on first need (when the build
// has one beside the binary) beside it, a private home (where "Print to PDF" writes, in
// home/PDF), a private runtime folder (the instance lock) and private registry hives
// (config/quillon/user.reg for the user, xdg/quillon/system.reg for the machine).
// Runs it as a separate process from the scratch folder, with the test process's
// environment pointed at those folders, the C locale and no display.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

inline constexpr const char* kLockName = "{01FD3150-05B4-4638-9F90-C0A7D18E22E2}";
inline constexpr const char* kSpoolLockFile = ".kestrin.lock";
inline constexpr const char* kBackendModuleFile = "kestrin-backends.so";
inline constexpr const char* kToolkitModuleFile = "kestrin-qt.so";

// The registry text that turns the exception log on.
inline const char* kLoggingOn =
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\r\n\"ExceptionLogging\"=dword:00000001\r\n\r\n";
// Printer settings with "Copies" missing: loading them raises.
inline const char* kSettingsWithoutCopies =
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n\"Printer\"=\"Nowhere\"\r\n\r\n";

class Installation {
 public:
  // Variables changed in the program's environment; an empty value removes one.
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // `binary` is copied as app/`program`.
  explicit Installation(const std::string& binary = KESTRIN_BINARY, const std::string& program = "kestrin")
      : binary_(binary) {
    scratch_.Folder("app/PRINT");
    scratch_.Folder("home");
    std::filesystem::permissions(scratch_.Folder("run"), std::filesystem::perms::owner_all);
    InstallProgramAs(program);
  }

  // Copies the binary to app/`name`: the program that later runs start.
  void InstallProgramAs(const std::string& name) {
    program_ = Root() / "app" / name;
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(binary_, program_, overwrite);
    for (const char* name : {kBackendModuleFile, kToolkitModuleFile}) {
      const std::filesystem::path module = std::filesystem::path(binary_).parent_path() / name;
      if (std::filesystem::exists(module)) std::filesystem::copy_file(module, Root() / "app" / name, overwrite);
    }
  }

  ScratchFolder& Scratch() { return scratch_; }
  const std::filesystem::path& Root() const { return scratch_.Path(); }
  const std::filesystem::path& Program() const { return program_; }
  // Where the program looks for its backend modules: beside itself.
  std::filesystem::path BackendModule() const { return Root() / "app" / kBackendModuleFile; }
  std::filesystem::path ToolkitModule() const { return Root() / "app" / kToolkitModuleFile; }
  std::filesystem::path Spool() const { return Root() / "app" / "PRINT"; }
  // The names waiting in the spool folder (not the hidden file that queue runs lock).
  std::set<std::string> Waiting() const {
    std::set<std::string> names = scratch_.Names("app/PRINT");
    names.erase(kSpoolLockFile);
    return names;
  }
  // Where "Print to PDF" writes, and what it wrote.
  std::filesystem::path PdfFolder() const { return Root() / "home" / "PDF"; }
  std::set<std::string> PdfFiles() const { return scratch_.Names("home/PDF"); }
  // The exception log: the program's name with its extension replaced by ".log".
  std::filesystem::path LogFile() const { return std::filesystem::path(program_).replace_extension(".log"); }
  std::string Log() const { return ReadFile(LogFile()); }
  std::string LockPath() const { return (Root() / "run" / kLockName).string(); }

  // A job file in the spool folder, last written `seconds` after 1970-01-01 00:00 UTC
  // (the queue prints the oldest first); returns its full path.
  std::string WriteJob(const std::string& name, long long seconds, const std::string& bytes = "job") const {
    const std::string path = scratch_.Write("app/PRINT/" + name, bytes);
    ScratchFolder::SetLastWriteTime(path, seconds);
    return path;
  }

  // The user's and the machine's hives: the .reg header, then `keys`.
  void WriteUserHive(const std::string& keys) const { WriteHive("config/quillon/user.reg", keys); }
  void WriteMachineHive(const std::string& keys) const { WriteHive("xdg/quillon/system.reg", keys); }

  // The user's hive with exception logging on and the printer settings; an empty
  // `printer` stores no "Printer" value.
  void StoreSettings(const std::string& printer, int copies) const {
    char dword[16];
    std::snprintf(dword, sizeof dword, "%08x", static_cast<unsigned>(copies));
    std::string values = "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n";
    if (!printer.empty()) values += "\"Printer\"=\"" + printer + "\"\r\n";
    WriteUserHive(std::string(kLoggingOn) + values + "\"Copies\"=dword:" + dword + "\r\n\r\n");
  }
  // The user's hive with exception logging on and no printer settings at all.
  void StoreNoSettings() const { WriteUserHive(kLoggingOn); }

  // Holds the instance lock as another running spooler would; -1 when it cannot.
  int HoldLock() const {
    const int fd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  // CUPS_SERVER naming a socket nobody listens on: no scheduler answers the run, so
  // the built-in "Print to PDF" printer is the only one.
  std::pair<std::string, std::string> NoCupsServer() const {
    return {"CUPS_SERVER", (Root() / "no-cups.sock").string()};
  }

  // Starts the program with `arguments` (a queue run: "kestrin x") and its
  // environment pointing here, then `changes` applied; returns its process id.
  // With a `launcher` (a program and its first arguments), that program is started
  // instead, with the program's path and `arguments` after its own.
  pid_t Start(const std::vector<std::string>& arguments = {"x"}, const Environment& changes = {},
              const std::vector<std::string>& launcher = {}) const {
    Environment environment = {
        {"HOME", (Root() / "home").string()}, {"XDG_CONFIG_HOME", (Root() / "config").string()},
        {"XDG_CONFIG_DIRS", (Root() / "xdg").string()}, {"XDG_RUNTIME_DIR", (Root() / "run").string()},
        {"LC_ALL", "C"}, {"LANG", "C"}, {"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
        // The user's own choice of default queue would override the scheduler's.
        {"LPDEST", ""}, {"PRINTER", ""}};
    environment.insert(environment.end(), changes.begin(), changes.end());
    std::vector<std::pair<const char*, const char*>> settings;
    for (const auto& [name, value] : environment)
      settings.emplace_back(name.c_str(), value.empty() ? nullptr : value.c_str());
    if (launcher.empty()) return StartProgram(program_.string(), arguments, settings, Root().string());
    std::vector<std::string> chain(launcher.begin() + 1, launcher.end());
    chain.push_back(program_.string());
    chain.insert(chain.end(), arguments.begin(), arguments.end());
    return StartProgram(launcher.front(), chain, settings, Root().string());
  }

  // Start, with the program's standard output and error going into `console`.
  pid_t StartInto(const std::filesystem::path& console, const std::vector<std::string>& arguments = {"x"},
                  const Environment& changes = {}, const std::vector<std::string>& launcher = {}) const {
    const int out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int saved_out = dup(1), saved_err = dup(2);
    dup2(out, 1);
    dup2(out, 2);
    const pid_t child = Start(arguments, changes, launcher);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    close(out);
    return child;
  }

  // The exit code of a started program (128 + signal when a signal ended it), or -1
  // when it has not ended within a minute (it is then killed).
  static int Wait(pid_t child) {
    for (int waited = 0; waited < 6000; ++waited) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
  }

  int Run(const std::vector<std::string>& arguments = {"x"}, const Environment& changes = {}) const {
    return Wait(Start(arguments, changes));
  }

 private:
  void WriteHive(const std::string& file, const std::string& keys) const {
    WriteFile(Root() / file, "Windows Registry Editor Version 5.00\r\n\r\n" + keys);
  }

  ScratchFolder scratch_{"kestrin-app"};
  std::string binary_;
  std::filesystem::path program_;
};
