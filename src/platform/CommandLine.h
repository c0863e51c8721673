// The command line as the program block sees it.
#pragma once

// main hands the command line over before anything else. ParamCount is the number of
// arguments after the program's own path. The shell has already split the words, so
// an empty argument counts as none, as an empty pair of double quotes does when the
// class library splits a command line itself.
void SetCommandLine(int argc, const char* const* argv);
int ParamCount();
