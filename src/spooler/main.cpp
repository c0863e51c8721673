// The kestrin executable: start-up, the program block, shut-down.
#include "diagnostics/TopLevel.h"
#include "platform/CommandLine.h"
#include "platform/qt/QtBackends.h"
#include "spooler/Kestrin.h"
#include "spooler/uInstanceLock.h"

int main(int argc, char** argv) {
  InitialiseDiagnostics();
  SetCommandLine(argc, argv);
  // The application object sees the program's path only: the arguments' text is the
  // host's and must never be taken for an option of the window system.
  static int applicationArgc = 1;
  static char* applicationArgv[] = {argv[0], nullptr};
  InstallQtPlatform(applicationArgc, applicationArgv);
  InstallQtPrintDialog();
  InstallQtProgressWindow();

  const int exitCode = RunProgramBlock(Kestrin);

  // Shut-down in the reverse order of start-up: the lock goes first, then the printer
  // and the application object.
  FinaliseInstanceLock();
  ShutdownQtPlatform();
  return exitCode;
}
