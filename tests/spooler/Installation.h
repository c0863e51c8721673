// A program copied alone into a scratch folder, as a host would install it, with a
// PRINT folder beside it and a private home, runtime and configuration folder; runs
// it as a separate process with only those in its environment.
#pragma once

#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"

inline constexpr const char* kLockName = "{01FD3150-05B4-4638-9F90-C0A7D18E22E2}";

class Installation {
 public:
  explicit Installation(const std::string& binary, const std::string& programName = "kestrin") {
    app_ = scratch_.Folder("app");
    program_ = app_ + "/" + programName;
    std::filesystem::copy_file(binary, program_);
    print_ = scratch_.Folder("app/PRINT");
    runtime_ = scratch_.Folder("run");
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    home_ = scratch_.Folder("home");
    config_ = scratch_.Folder("config");
    configDirs_ = scratch_.Folder("xdg");
  }

  ScratchFolder& Scratch() { return scratch_; }
  const std::string& Program() const { return program_; }
  std::string Print(const std::string& name = "") const { return print_ + "/" + name; }
  std::string LockPath() const { return runtime_ + "/" + kLockName; }
  std::string LogPath() const { return program_ + ".log"; }
  std::set<std::string> PrintNames() const { return scratch_.Names("app/PRINT"); }

  std::string WriteJob(const std::string& name, long long seconds, const std::string& bytes = "job") const {
    const std::string path = scratch_.Write("app/PRINT/" + name, bytes);
    ScratchFolder::SetLastWriteTime(path, seconds);
    return path;
  }

  // The current user's registry hive, as .reg text after the header.
  void WriteUserRegistry(const std::string& body) const {
    std::filesystem::create_directories(config_ + "/quillon");
    std::ofstream(config_ + "/quillon/user.reg") << "Windows Registry Editor Version 5.00\r\n\r\n" << body;
  }

  std::string ReadLog() const {
    std::ifstream in(LogPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Holds the instance lock as another running spooler would; -1 when it cannot.
  int HoldLock() const {
    const int fd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  std::vector<std::string> Environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> env = {
        "PATH=/usr/bin:/bin",       "HOME=" + home_,          "XDG_RUNTIME_DIR=" + runtime_,
        "XDG_CONFIG_HOME=" + config_, "XDG_CONFIG_DIRS=" + configDirs_, "QT_QPA_PLATFORM=offscreen",
        "LANG=C",
    };
    // An extra variable replaces one of the same name; "NAME=" alone removes it.
    for (const std::string& variable : extra) {
      const std::string name = variable.substr(0, variable.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
      if (variable.size() > name.size()) env.push_back(variable);
    }
    return env;
  }

  // Starts the program with `arguments`; returns its process id.
  pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {}) const {
    std::vector<std::string> args = {program_};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const std::vector<std::string> env = Environment(extraEnvironment);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      (void)!chdir(scratch_.Path().c_str());
      execve(program_.c_str(), argv.data(), envp.data());
      _exit(127);
    }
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

  int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {}) const {
    return Wait(Start(arguments, extraEnvironment));
  }

 private:
  ScratchFolder scratch_;
  std::string app_, program_, print_, runtime_, home_, config_, configDirs_;
};

// The registry text that turns the exception log on.
inline const char* kLoggingOn =
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\r\n\"ExceptionLogging\"=dword:00000001\r\n\r\n";
// Printer settings with "Copies" missing: loading them raises.
inline const char* kSettingsWithoutCopies =
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n\"Printer\"=\"Nowhere\"\r\n\r\n";
