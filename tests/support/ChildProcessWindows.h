// Running a program as a child process in the Windows build: the child inherits this
// process's environment (and so the registry of its Wine prefix), and the call waits
// for it. Holding a child still between steps has no counterpart here.
#pragma once

#include <process.h>

#include <string>
#include <vector>

// An argument as the child's run time splits its command line again: quoted when it
// holds a blank (the tests pass no quotes of their own).
inline std::string QuotedArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t") == std::string::npos) return argument;
  return "\"" + argument + "\"";
}

// Starts the program, waits for it and returns its exit code; -1 when it could not be
// started.
inline int RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<std::string> quoted{QuotedArgument(path)};
  for (const std::string& argument : arguments) quoted.push_back(QuotedArgument(argument));
  std::vector<const char*> argv;
  for (const std::string& argument : quoted) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const intptr_t result = _spawnv(_P_WAIT, path.c_str(), argv.data());
  return result < 0 ? -1 : static_cast<int>(result);
}
