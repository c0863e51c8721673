// The cross-built kestrin.exe in a folder of its own, run under Wine, for the
// end-to-end tests of the Windows build: a copy of the program in bin/ with its PRINT
// folder beside it, and its printer settings and log switch in the registry of the
// Wine prefix.
//
// Two variables of the environment name what the tests need: KESTRIN_WINDOWS_EXE the
// cross-built program, WINEPREFIX a booted Wine prefix (scripts/wine-prefix.sh makes
// one). Without them the tests skip. Wine lists the CUPS scheduler's queues (the one
// CUPS_SERVER names, when set) as the system's printers, its default queue as the
// default printer. The prefix's registry is shared by every sandbox: each run writes
// the settings it needs first.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

namespace wine_test {

namespace fs = std::filesystem;

inline std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

inline fs::path WindowsProgram() { return EnvironmentValue("KESTRIN_WINDOWS_EXE"); }

// Why the Wine tests cannot run here; empty when they can.
inline std::string MissingWine() {
  if (WindowsProgram().empty() || !fs::exists(WindowsProgram()))
    return "KESTRIN_WINDOWS_EXE does not name the cross-built kestrin.exe";
  if (EnvironmentValue("WINEPREFIX").empty() || !fs::exists(fs::path(EnvironmentValue("WINEPREFIX")) / "system.reg"))
    return "WINEPREFIX does not name a booted Wine prefix (scripts/wine-prefix.sh makes one)";
  if (!fs::exists("/usr/bin/wine")) return "Wine is not installed";
  return "";
}

// Runs a program of the prefix (wine itself, regedit...) with Wine's own messages off,
// no display and no debugger; returns its exit code.
inline int RunWine(const std::vector<std::string>& arguments,
                   const std::vector<std::pair<const char*, const char*>>& changes = {}) {
  std::vector<std::pair<const char*, const char*>> environment = {
      {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}, {"DISPLAY", nullptr}};
  environment.insert(environment.end(), changes.begin(), changes.end());
  return RunProgram("/usr/bin/wine", arguments, environment);
}

// A .reg file's text for HKEY_CURRENT_USER\Software\Quillon\<key>.
inline std::string RegKey(const std::string& key) { return "HKEY_CURRENT_USER\\Software\\Quillon\\" + key; }

class WineSandbox {
 public:
  WineSandbox() {
    fs::create_directories(Spool());
    fs::copy_file(WindowsProgram(), Program(), fs::copy_options::overwrite_existing);
  }

  // The printer settings, and exception logging on; an empty `printer` stores no
  // "Printer" value.
  void StoreSettings(const std::string& printer, int copies) const {
    char dword[16];
    std::snprintf(dword, sizeof dword, "%08x", static_cast<unsigned>(copies));
    std::string values = "[" + RegKey("Kestrin") + "]\r\n";
    if (!printer.empty()) values += "\"Printer\"=\"" + printer + "\"\r\n";
    ImportRegistry(values + "\"Copies\"=dword:" + dword + "\r\n\r\n");
  }
  // No printer settings at all, and exception logging on.
  void StoreNoSettings() const { ImportRegistry(""); }

  // Replaces the spooler's keys in the prefix's registry with `keys` (the settings key
  // removed first, the log switch always on).
  void ImportRegistry(const std::string& keys) const {
    const fs::path file = root_ / "settings.reg";
    WriteFile(file, "REGEDIT4\r\n\r\n[-" + RegKey("Kestrin") + "]\r\n\r\n" + keys + "[" + RegKey("Debug") +
                        "]\r\n\"ExceptionLogging\"=dword:00000001\r\n\r\n");
    RunWine({"regedit", "/S", file.string()});
  }

  void AddJob(const std::string& name, const std::string& bytes) const { WriteFile(Spool() / name, bytes); }

  // A queue run ("kestrin.exe x"); the program's exit code.
  int Run(const std::vector<std::pair<const char*, const char*>>& changes = {}) const {
    return RunWine({Program().string(), "x"}, changes);
  }

  const fs::path& Root() const { return root_; }
  fs::path Program() const { return root_ / "bin" / "kestrin.exe"; }
  fs::path Spool() const { return root_ / "bin" / "PRINT"; }
  // The names in the spool folder but the hidden file that queue runs lock.
  std::vector<std::string> Waiting() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Spool()))
      if (entry.path().filename() != ".kestrin.lock") names.push_back(entry.path().filename().string());
    return names;
  }
  std::string Log() const { return ReadFile(root_ / "bin" / "kestrin.log"); }

 private:
  ScratchFolder dir_{"kestrin-wine"};
  const fs::path root_ = dir_.Path();
};

}  // namespace wine_test
