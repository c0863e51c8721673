/*
 * Counts the non-empty arguments after the program path, and ParamCount reports that count.
 */
#include "platform/CommandLine.h"

namespace {

int argumentCount = 0;

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  argumentCount = 0;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') ++argumentCount;
  }
}

int ParamCount() { return argumentCount; }
