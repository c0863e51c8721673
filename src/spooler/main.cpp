// The kestrin executable: start-up, the program block, shut-down.
#include "diagnostics/TopLevel.h"
#include "platform/CommandLine.h"
#include "platform/PlatformBackends.h"
#include "spooler/Kestrin.h"
#include "spooler/uInstanceLock.h"

int main(int argc, char** argv) {
  InitialiseDiagnostics();
  SetCommandLine(argc, argv);
  InstallPlatformBackends(argv[0]);

  const int exitCode = RunProgramBlock(Kestrin);

  // Shut-down in the reverse order of start-up: the lock goes first, then the printer
  // and the application object.
  FinaliseInstanceLock();
  ShutdownPlatformBackends();
  return exitCode;
}
