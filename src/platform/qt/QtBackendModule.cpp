// The entry of the backend module (BackendModule.h): the Qt backends, prepared for the
// program that loaded the module.
#include "platform/BackendModule.h"
#include "platform/qt/QtBackends.h"

extern "C" const char KestrinBackendBuild[] = KESTRIN_BUILD_STAMP;

extern "C" const BackendModule* KestrinBackendModule(char* programPath) {
  // The application object may keep references to both for its whole life.
  static int applicationArgc = 1;
  static char* applicationArgv[] = {programPath, nullptr};
  InstallQtPlatform(applicationArgc, applicationArgv);
  static const BackendModule module{MakeQtPrintDevice, MakeQtPrintDialog, MakeQtFormWindow, ShutdownQtPlatform};
  return &module;
}
