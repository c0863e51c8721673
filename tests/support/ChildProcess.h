// Runs a program as a child process with some environment variables changed.
#pragma once

#ifdef _WIN32
#include "ChildProcessWindows.h"
#else

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Starts the program and returns the child's id (-1 when it could not fork). A
// variable with a null value is removed from the child's environment. The child runs
// in `folder` when one is given (exit code 127 when it cannot go there).
inline pid_t StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                          const std::vector<std::pair<const char*, const char*>>& environment = {},
                          const std::string& folder = "") {
  const pid_t child = fork();
  if (child == 0) {
    for (const auto& [name, value] : environment) {
      if (value) setenv(name, value, 1);
      else unsetenv(name);
    }
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

// The exit code of a started child, or 128 + the signal that killed it; -1 when
// there is no such child.
inline int WaitForProgram(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts the program and waits for it: its exit code as WaitForProgram gives it.
inline int RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<const char*, const char*>>& environment = {}) {
  return WaitForProgram(StartProgram(path, arguments, environment));
}

// Stops the child and waits until it is stopped; false when it has ended instead. The
// child stays waitable either way, so WaitForProgram still gives its exit code.
inline bool HoldStill(pid_t child) {
  if (kill(child, SIGSTOP) != 0) return false;
  siginfo_t info{};
  if (waitid(P_PID, child, &info, WSTOPPED | WEXITED | WNOWAIT) != 0) return false;
  return info.si_code == CLD_STOPPED;
}

// Lets the child run in slices of about a millisecond, held still in between, until
// `reached` holds. True when it did: the child is then held still, at most one slice
// past the moment it got there. False when the child ended first or `slices` ran out
// (the child then runs on).
inline bool StepUntil(pid_t child, const std::function<bool()>& reached, int slices = 60000) {
  for (int i = 0; i < slices; ++i) {
    if (!HoldStill(child)) return false;
    if (reached()) return true;
    kill(child, SIGCONT);
    usleep(1000);
  }
  kill(child, SIGCONT);
  return false;
}

#endif
