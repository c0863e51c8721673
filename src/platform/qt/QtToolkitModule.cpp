// The entry of the toolkit module (BackendModule.h): the Qt backends, prepared for the
// program that loaded the module.
#include "KestrinVersion.h"
#include "platform/BackendModule.h"
#include "platform/qt/QtBackends.h"

extern "C" const char KestrinBackendBuild[] = KESTRIN_BUILD_STAMP;
// The version as plain text in the file, where `strings` finds it ("Kestrin 1.0.0").
extern "C" const char KestrinBackendVersion[] = "Kestrin " KESTRIN_VERSION_TEXT;

extern "C" const ToolkitModule* KestrinToolkitModule(char* programPath) {
  // The application object may keep references to both for its whole life.
  static int applicationArgc = 1;
  static char* applicationArgv[] = {programPath, nullptr};
  InstallQtPlatform(applicationArgc, applicationArgv);
  return &QtToolkit();
}
