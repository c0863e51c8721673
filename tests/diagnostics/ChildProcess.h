// Runs a program as a child process with some environment variables changed.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

// The child's exit code, or 128 + the signal that killed it. A variable with a null
// value is removed from the child's environment.
inline int RunProgram(const std::string& path, const std::vector<std::string>& arguments,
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
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
