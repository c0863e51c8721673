// The real backends on Linux: the Qt application object, printer, dialog and window.
#include "platform/PlatformBackends.h"
#include "platform/qt/QtBackends.h"

void InstallPlatformBackends(char* programPath) {
  // The application object may keep references to both for its whole life.
  static int applicationArgc = 1;
  static char* applicationArgv[] = {programPath, nullptr};
  InstallQtPlatform(applicationArgc, applicationArgv);
  InstallQtPrintDialog();
  InstallQtProgressWindow();
}

void ShutdownPlatformBackends() { ShutdownQtPlatform(); }
