// The cost of one exception log entry: formatting (with the loader asked which module
// holds the address) and appending it to a log file.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <benchmark/benchmark.h>

#include "diagnostics/ExceptionLog.h"
#include "platform/system/LogFile.h"

namespace {

void BM_ExceptionErrorMessage(benchmark::State& state) {
  const ExceptionObject object{"ERegistryException", "Failed to get data for 'Copies'"};
  const void* address = reinterpret_cast<const void*>(&BM_ExceptionErrorMessage);
  char buffer[1024];
  for (auto _ : state) {
    benchmark::DoNotOptimize(ExceptionErrorMessage(object, address, buffer, sizeof buffer));
  }
}
BENCHMARK(BM_ExceptionErrorMessage);

void BM_AppendToLogFile(benchmark::State& state) {
  char folder[] = "/tmp/kestrin-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string log = std::string(folder) + "/kestrin.log";
  const std::string entry(120, 'e');
  for (auto _ : state) {
    benchmark::DoNotOptimize(AppendToLogFile(log.c_str(), entry.data(), entry.size(), "\r\n\r\n", 4));
  }
  unlink(log.c_str());
  rmdir(folder);
}
BENCHMARK(BM_AppendToLogFile);

}  // namespace

BENCHMARK_MAIN();
