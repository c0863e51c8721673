// Cost of the registry store: parsing hive text, and the whole settings load of a
// queue run (open, two reads, through the hive file on disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Printers.h"
#include "platform/posix/RegParser.h"
#include "platform/testing/RecordingDevice.h"
#include "spooler/PrinterSettings.h"

namespace {

// Builds registry-export text with `keys` filler keys (a string, a dword and an eight-byte hex
// value each) followed by the Kestrin key holding Printer and Copies; with keys 0 only the header
// and that last key remain.
std::string HiveText(int keys) {
  std::string text = "Windows Registry Editor Version 5.00\n\n";
  for (int i = 0; i < keys; ++i)
    text += "[HKEY_CURRENT_USER\\Software\\Vendor" + std::to_string(i) +
            "]\n\"Name\"=\"value\"\n\"Number\"=dword:00000001\n\"Data\"=hex:01,02,03,04,05,06,07,08\n\n";
  return text + "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\n\"Printer\"=\"Recorder\"\n\"Copies\"=dword:00000002\n";
}

void BM_ParseHive(benchmark::State& state) {
  const std::string text = HiveText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ParseRegText(text));
  // Throughput is the hive text's bytes times the iterations.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseHive)->Arg(1)->Arg(100)->Arg(10000);

void BM_LoadPrinterSettings(benchmark::State& state) {
  char pattern[] = "/tmp/kestrin-reg-bench-XXXXXX";
  // XDG_CONFIG_HOME is pointed at a fresh temporary folder and quillon/user.reg is written there
  // before the timed loop, so every load reads this hive from disk.
  const std::filesystem::path root = mkdtemp(pattern);
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  std::filesystem::create_directories(root / "quillon");
  std::ofstream(root / "quillon/user.reg") << HiveText(static_cast<int>(state.range(0)));
  // The device is installed once outside the loop, so only the settings load is timed.
  InstallRecordingDevice();
  for (auto _ : state) LoadPrinterSettings();
  FreePrinter();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadPrinterSettings)->Arg(0)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
