// Where the running program lies, as the system reports it (never argv[0] and never
// the current directory, so the program can be copied anywhere).
#pragma once

#include <string>

// Full path of the running executable (ParamStr(0), GetModuleFileName of the program).
std::string ExecutablePath();
