// The module that holds the real printing backends where they are loaded on first
// need (Linux: kestrin-backends.so, built from qt/ and pdf/, with Qt and libcups): the
// printer device, the print dialog and the windows of the progress form.
//
// The program itself carries only what a run that prints nothing uses (the layers above
// and the system backend), so such a run never maps the toolkit's and the printing
// system's libraries. The loader (posix/PlatformBackends.cpp) loads the module when
// the first printer object, print dialog or window is made, from the program's own
// folder only. The module takes the class library from the program (its printer
// object, forms, exceptions), so both come from the same build.
#pragma once

#include <memory>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/PrintDevice.h"

// What the module provides; valid for the rest of the process once loaded.
struct BackendModule {
  PrintDeviceFactory makePrintDevice;
  std::unique_ptr<PrintDialogBackend> (*makePrintDialog)();
  FormWindowFactory makeFormWindow;
  // Frees what the module started (the application object); called once at shut-down,
  // after the windows and the printer object are gone.
  void (*shutdown)();
};

// The module's build stamp, looked up by its name (kBackendModuleBuild) and compared
// with the program's before the entry is called: the two must come from one build,
// since the module uses the program's classes as they were compiled.
extern "C" const char KestrinBackendBuild[];
inline constexpr const char* kBackendModuleBuild = "KestrinBackendBuild";

// The version the module was built as, "Kestrin 1.0.0", for people reading the file
// (`strings kestrin-backends.so`); the loader goes by the build stamp alone.
extern "C" const char KestrinBackendVersion[];

// The module's one entry, looked up by its name (kBackendModuleEntry) when it is
// loaded: prepares the module for the program at `programPath` (as
// InstallPlatformBackends takes it) and returns what it provides.
extern "C" const BackendModule* KestrinBackendModule(char* programPath);
inline constexpr const char* kBackendModuleEntry = "KestrinBackendModule";
