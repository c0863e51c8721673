// The queue's cost: FindOldestJob over spool folders of 10, 1,000 and 10,000 eligible
// files, and a whole queue run that prints 1,000 files through a printer that does
// nothing (each file still found by a fresh search and deleted).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "spooler/SpoolQueue.h"

namespace {

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-bench-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directory(root_ / "PRINT");
    SpoolActions& actions = SpoolQueueActions();
    actions.executablePath = [this] { return (root_ / "kestrin").string(); };
    actions.loadPrinterSettings = [] { return StoredPrinterSettings{}; };
    actions.startPrinter = [](const StoredPrinterSettings&) {};
    actions.printTextJob = [](const std::string&) {};
    actions.printRasterJob = [](const std::string&) {};
  }
  ~BenchFolder() {
    SpoolQueueActions() = DefaultSpoolActions();
    std::filesystem::remove_all(root_);
  }

  // `count` small job files with distinct last-write times, in random name order.
  void Fill(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string path = (root_ / "PRINT" / ("job" + std::to_string((i * 7919) % count) + ".txt")).string();
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      const timespec times[2] = {{1'700'000'000 + i * 2, 0}, {1'700'000'000 + i * 2, 0}};
      futimens(fd, times);
      close(fd);
    }
  }

 private:
  std::filesystem::path root_;
};

void BM_FindOldestJob(benchmark::State& state) {
  BenchFolder folder;
  folder.Fill(static_cast<int>(state.range(0)));
  std::string job;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindOldestJob(job));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindOldestJob)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_QueueRun1000Files(benchmark::State& state) {
  BenchFolder folder;
  for (auto _ : state) {
    state.PauseTiming();
    folder.Fill(1000);
    state.ResumeTiming();
    ProcessSpool();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_QueueRun1000Files)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
