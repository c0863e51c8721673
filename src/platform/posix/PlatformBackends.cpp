// The backends on Linux: stand-ins that load the backend modules (BackendModule.h) the
// first time a printer object (the printing module), a print dialog, a window or a
// toolkit answer (the toolkit module, after the printing module) is needed, and then
// hand every request to them. A run that needs none of them loads neither.
#include "platform/PlatformBackends.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/BackendModule.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/system/ModuleInfo.h"
#include "platform/system/ModulePath.h"
#include "platform/PathUtils.h"
#include "platform/Printers.h"
#include "platform/posix/ModuleFileCheck.h"

namespace {

constexpr const char* kBackendModuleFile = "kestrin-backends.so";
constexpr const char* kToolkitModuleFile = "kestrin-qt.so";

char* g_program_path = nullptr;
const BackendModule* g_module = nullptr;
const ToolkitModule* g_toolkit = nullptr;

[[noreturn]] void FailToLoad(const char* reason) {
  throw EPrinter(std::string("The printing backends cannot be loaded: ") + (reason ? reason : "unknown reason"));
}

// A module beside the running program, and nowhere else: a folder named by the
// environment (LD_LIBRARY_PATH) or the current folder could hold a file planted by
// someone else, which would then decide what code runs.
std::string ModuleFile(const char* name) {
  const std::string executable = ExecutablePath();
  if (executable.empty() || executable.front() != PathDelimiter)
    FailToLoad("the folder of the running program cannot be determined");
  return ExtractFilePath(executable) + name;
}

// Looks at the module file before the loader does, as the registry and the log files
// are opened: without blocking (a FIFO in its place would hold the loader, and the
// run with its locks, for ever), a link followed only to a regular file, whose headers
// must fit its length (a file cut short crashes the loader).
void CheckModuleFile(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) FailToLoad((file + ": cannot open shared object file: " + std::strerror(errno)).c_str());
  struct stat status {};
  std::string fault;
  if (fstat(fd, &status) != 0) {
    fault = file + ": cannot open shared object file: " + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    fault = file + " is not a regular file";
  } else if (const std::string damage = ModuleFileDamage(fd, static_cast<std::uint64_t>(status.st_size));
             !damage.empty()) {
    fault = file + " is damaged: " + damage;
  }
  close(fd);
  if (!fault.empty()) FailToLoad(fault.c_str());
}

// Loads module `name` and returns its entry `entry`; a module that does not load raises.
void* LoadModule(const char* name, const char* entry) {
  const std::string file = ModuleFile(name);
  CheckModuleFile(file);
  // Every symbol is bound now, so a module that does not fit the program fails here
  // with the loader's message rather than later in the middle of a job.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) FailToLoad(dlerror());
  const auto* build = static_cast<const char*>(dlsym(handle, kBackendModuleBuild));
  if (!build || std::strcmp(build, KESTRIN_BUILD_STAMP) != 0)
    FailToLoad((file + " belongs to another build of the program").c_str());
  void* function = dlsym(handle, entry);
  if (!function) FailToLoad(dlerror());
  return function;  // never unloaded: the toolkit keeps threads and exit handlers
}

// Loads the printing module once; a failed load raises and is tried again at the next
// need. The toolkit module's file is looked at too (not loaded): one that is missing or
// damaged fails the run here, before its first job, rather than in the middle of a job
// that turns out to need it.
const BackendModule& Module() {
  if (g_module) return *g_module;
  const auto entry = reinterpret_cast<decltype(&KestrinBackendModule)>(LoadModule(kBackendModuleFile, kBackendModuleEntry));
  CheckModuleFile(ModuleFile(kToolkitModuleFile));
  g_module = entry(g_program_path);
  SnapshotModules();  // a fault inside the module is then reported with its name
  return *g_module;
}

// The toolkit module, loaded once, after the printing module: that one chooses the
// fonts' configuration, which the toolkit then finds in place. A toolkit that cannot be
// loaded after all (a library it needs is missing) may be met in the middle of a job:
// it raises EPrinterUnavailable, which keeps the job for a run that can print it.
const ToolkitModule& LoadedToolkit() {
  if (g_toolkit) return *g_toolkit;
  Module();
  try {
    const auto entry =
        reinterpret_cast<decltype(&KestrinToolkitModule)>(LoadModule(kToolkitModuleFile, kToolkitModuleEntry));
    g_toolkit = entry(g_program_path);
  } catch (const EPrinterUnavailable&) {
    throw;
  } catch (const EPrinter& e) {
    throw EPrinterUnavailable(e.Message());
  }
  SnapshotModules();
  return *g_toolkit;
}

std::unique_ptr<PrintDevice> LoadThenMakePrintDevice() { return Module().makePrintDevice(); }

std::unique_ptr<FormWindow> LoadThenMakeFormWindow(TForm& form) { return LoadedToolkit().makeFormWindow(form); }

class LoadThenShowPrintDialog final : public PrintDialogBackend {
 public:
  bool Execute(TPrintDialog& dialog) override {
    if (!dialog_) dialog_ = LoadedToolkit().makePrintDialog();
    return dialog_->Execute(dialog);
  }

 private:
  std::unique_ptr<PrintDialogBackend> dialog_;
};

}  // namespace

void InstallPlatformBackends(char* programPath) {
  g_program_path = programPath;
  SetPrintDeviceFactory(LoadThenMakePrintDevice);
  SetPrintDialogBackend(std::make_unique<LoadThenShowPrintDialog>());
  SetFormWindowFactory(LoadThenMakeFormWindow);
  SetToolkitProvider(LoadedToolkit);
}

void ShutdownPlatformBackends() {
  Application().DestroyForms();
  FreePrinter();
  SetPrintDialogBackend(nullptr);
  SetFormWindowFactory(nullptr);
  SetPrintDeviceFactory(nullptr);
  SetToolkitProvider(nullptr);
  if (g_toolkit) g_toolkit->shutdown();
  if (g_module) g_module->shutdown();
}
