// The entry of the printing module (BackendModule.h): the printer device, prepared for
// the program that loaded the module.
#include "KestrinVersion.h"
#include "platform/BackendModule.h"
#include "platform/print/PrintBackends.h"

extern "C" const char KestrinBackendBuild[] = KESTRIN_BUILD_STAMP;
// The version as plain text in the file, where `strings` finds it ("Kestrin 1.0.0").
extern "C" const char KestrinBackendVersion[] = "Kestrin " KESTRIN_VERSION_TEXT;

namespace {

void Shutdown() {}

}  // namespace

extern "C" const BackendModule* KestrinBackendModule(char*) {
  InstallPrintBackends();
  static const BackendModule module{MakePdfPrintDevice, Shutdown};
  return &module;
}
