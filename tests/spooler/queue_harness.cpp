// A test-only spooler: the real program block, lock and queue, with job printers that
// only record what they are given (to the file named by KESTRIN_HARNESS_RECORD, one
// "kind name" line per job), so process-level tests can run queue runs without a
// printer. A job whose name contains "raise" raises EPrinter; one whose name contains
// "wait" holds its run until a file named "release" appears beside the program.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "diagnostics/TopLevel.h"
#include "platform/CommandLine.h"
#include "platform/Exceptions.h"
#include "platform/PathUtils.h"
#include "platform/testing/RecordingDevice.h"
#include "spooler/Kestrin.h"
#include "spooler/SpoolQueue.h"
#include "spooler/uInstanceLock.h"

namespace {

void WaitForRelease() {
  const std::string release = SpoolFolder() + "../release";
  for (int i = 0; i < 6000 && !FileOrLinkExists(release); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void RecordJob(const char* kind, const std::string& path) {
  const std::string name = path.substr(ExtractFilePath(path).size());
  if (const char* record = std::getenv("KESTRIN_HARNESS_RECORD")) {
    std::ofstream(record, std::ios::app) << kind << " " << name << "\n" << std::flush;
  }
  if (name.find("wait") != std::string::npos) WaitForRelease();
  if (name.find("raise") != std::string::npos) throw EPrinter("Injected job failure");
}

}  // namespace

int main(int argc, char** argv) {
  InitialiseDiagnostics();
  SetCommandLine(argc, argv);
  InstallRecordingDevice();
  SpoolActions& actions = SpoolQueueActions();
  actions.printTextJob = [](const std::string& path) { RecordJob("text", path); };
  actions.printRasterJob = [](const std::string& path) { RecordJob("raster", path); };

  const int exitCode = RunProgramBlock(Kestrin);
  FinaliseInstanceLock();
  return exitCode;
}
