// Text jobs in process on the recording printer: loading, OEM-to-ANSI conversion and
// the line printer's layout, without a real printing system. The reports are those of
// the benchmark inputs (bench/make-inputs.sh; KESTRIN_BENCH_INPUTS, default
// /tmp/bench-inputs: text/small.txt with 2,000 lines and text/large.txt with 200,000);
// a missing input skips.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "jobs/TextJob.h"
#include "jobs/TextLines.h"
#include "platform/CodePages.h"
#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"

namespace {

std::string Input(const char* name) {
  const char* root = std::getenv("KESTRIN_BENCH_INPUTS");
  return (std::filesystem::path(root ? root : "/tmp/bench-inputs") / "text" / name).string();
}

void PrintReport(benchmark::State& state, const char* name) {
  const std::string path = Input(name);
  if (!std::filesystem::exists(path)) {
    state.SkipWithError(("missing input " + path).c_str());
    return;
  }
  SetCodePages({437, 1252});
  RecordingDeviceConfig config;
  config.dpi_x = config.dpi_y = 600;
  config.page_width = 4658;
  config.page_height = 6716;
  config.char_width = 50;
  config.metrics = {96, 70, 26, 0};
  std::size_t pages = 0;
  for (auto _ : state) {
    RecordingDevice& device = InstallRecordingDevice(config);
    PrintTextJob(path);
    pages = device.Documents().front().pages.size();
  }
  FreePrinter();
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_TextJobSmall(benchmark::State& state) { PrintReport(state, "small.txt"); }
void BM_TextJobLarge(benchmark::State& state) { PrintReport(state, "large.txt"); }

void BM_LoadAndConvertLarge(benchmark::State& state) {
  const std::string path = Input("large.txt");
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("missing input");
    return;
  }
  SetCodePages({437, 1252});
  for (auto _ : state) {
    TextLines lines = TextLines::Open(path);
    std::size_t count = 0;
    for (std::span<char> line; lines.Next(line); ++count) OemToAnsiBuff(line.data(), line.size());
    benchmark::DoNotOptimize(count);
  }
}

// The line splitter alone, on texts of the same lines ended by CR LF, by LF and by CR:
// its time follows the text's length whatever the line ends (bench/line_ends_bench.sh
// takes the same through the whole program).
void BM_SplitLines(benchmark::State& state, const char* line_end) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    text += "report line " + std::to_string(i) + "\twith a column or two and some words after it" + line_end;
  std::size_t count = 0;
  for (auto _ : state) {
    TextLines lines = TextLines::Split(text);
    count = 0;
    for (std::span<char> line; lines.Next(line);) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.counters["lines"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void LineCounts(benchmark::internal::Benchmark* b) {
  for (const int lines : {200000, 400000, 800000, 1600000}) b->Arg(lines);
}

BENCHMARK_CAPTURE(BM_SplitLines, crlf, "\r\n")->Apply(LineCounts)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitLines, lf, "\n")->Apply(LineCounts)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitLines, cr, "\r")->Apply(LineCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextJobSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextJobLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAndConvertLarge)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
