// Runs a program as a child process with some environment variables changed.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

// Starts the program and returns the child's id (-1 when it could not fork). A
// variable with a null value is removed from the child's environment.
inline pid_t StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                          const std::vector<std::pair<const char*, const char*>>& environment = {}) {
  const pid_t child = fork();
  if (child == 0) {
    for (const auto& [name, value] : environment) {
      if (value) setenv(name, value, 1);
      else unsetenv(name);
    }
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
