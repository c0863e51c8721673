// The modules that hold the real backends on Linux, loaded on first need, both from
// the program's own folder:
//   kestrin-backends.so (print/, pdf/, fonts/; libcups, FreeType, fontconfig, zlib):
//     the printer device, "Print to PDF" documents and CUPS jobs, text measured
//     through FreeType where that gives the toolkit's own numbers;
//   kestrin-qt.so (qt/; Qt): the print dialog, the windows of the progress form, and
//     what only the toolkit can answer for the printer device (the paper of a CUPS
//     queue, the shaping of fonts and characters the lean measure does not know).
// So a text job on "Print to PDF" in a fixed-pitch font never maps Qt, and a run that
// prints nothing maps neither module.
//
// The program itself carries only what a run that prints nothing uses (the layers above
// and the system backend). The loader (posix/PlatformBackends.cpp) loads the printing
// module when the first printer object is made, and the toolkit module (after the
// printing module, which prepares the fonts for both) when the first print dialog,
// window or toolkit answer is needed. Both take the class library from the program
// (its printer object, forms, exceptions), so all three come from the same build.
#pragma once

#include <memory>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/PrintDevice.h"

class FontMeasure;  // pdf/FontMeasure.h
class QueuePaper;   // print/QueuePaper.h

// What the printing module provides; valid for the rest of the process once loaded.
struct BackendModule {
  PrintDeviceFactory makePrintDevice;
  // Frees what the module started; called once at shut-down, after the printer object
  // and the toolkit are gone.
  void (*shutdown)();
};

// What the toolkit module provides.
struct ToolkitModule {
  std::unique_ptr<PrintDialogBackend> (*makePrintDialog)();
  FormWindowFactory makeFormWindow;
  // The toolkit's measure of `font` at `dpi` dots per inch.
  std::unique_ptr<FontMeasure> (*makeFontMeasure)(const DeviceFont& font, int dpi);
  // The sheet of CUPS queue `queue` printed at `dpi`; nullptr when the toolkit finds no
  // such queue.
  std::unique_ptr<QueuePaper> (*openQueuePaper)(const std::string& queue, int dpi);
  // Frees the application object; called once at shut-down, after the windows and the
  // printer object are gone.
  void (*shutdown)();
};

// The toolkit module, loaded on the first call (the program's loader), or the toolkit
// that tests link directly. Throws EPrinter when it cannot be had.
const ToolkitModule& Toolkit();
using ToolkitProvider = const ToolkitModule& (*)();
// Installs what Toolkit() answers with; nullptr: none (Toolkit() throws).
void SetToolkitProvider(ToolkitProvider provider);

// A module's build stamp, looked up by its name (kBackendModuleBuild) and compared
// with the program's before its entry is called: they must come from one build,
// since a module uses the program's classes as they were compiled.
extern "C" const char KestrinBackendBuild[];
inline constexpr const char* kBackendModuleBuild = "KestrinBackendBuild";

// The version a module was built as, "Kestrin 1.0.0", for people reading the file
// (`strings kestrin-backends.so`); the loader goes by the build stamp alone.
extern "C" const char KestrinBackendVersion[];

// The printing module's one entry, looked up by its name (kBackendModuleEntry) when it
// is loaded: prepares the module for the program at `programPath` (as
// InstallPlatformBackends takes it) and returns what it provides.
extern "C" const BackendModule* KestrinBackendModule(char* programPath);
inline constexpr const char* kBackendModuleEntry = "KestrinBackendModule";

// The toolkit module's entry, the same way.
extern "C" const ToolkitModule* KestrinToolkitModule(char* programPath);
inline constexpr const char* kToolkitModuleEntry = "KestrinToolkitModule";
