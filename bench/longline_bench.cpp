// One text job line of 250,000, 500,000 and 1,000,000 characters, printed whole by
// PrintTextJob on the recording device (load, OEM-to-ANSI conversion, wrapping):
// the time per character should stay flat as the line grows, with blanks (wrapped at
// words) and without (every piece found by bisection). Counters: the characters that
// were measured per character of the line, and the measurements per printed piece;
// both stay flat when no piece measures or copies the rest of the line.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "jobs/TextJob.h"
#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"

namespace {

std::string JobFile(std::size_t length, bool blanks) {
  const std::string pattern = blanks ? "lorem ipsum dolor sit amet " : "abcdefghijklmnopqrstuvwxyz";
  std::string line;
  line.reserve(length + pattern.size());
  while (line.size() < length) line += pattern;
  line.resize(length);
  const std::string path = "/tmp/kestrin-longline-" + std::to_string(getpid()) + (blanks ? "-words.txt" : "-solid.txt");
  std::ofstream(path, std::ios::binary) << line << "\r\n";
  return path;
}

void BM_LongTextJobLine(benchmark::State& state) {
  const std::size_t length = static_cast<std::size_t>(state.range(0));
  const bool blanks = state.range(1) != 0;
  const std::string path = JobFile(length, blanks);
  std::size_t measured = 0, measurements = 0, pieces = 0;
  for (auto _ : state) {
    RecordingDevice& device = InstallRecordingDevice();
    PrintTextJob(path);
    measured = measurements = pieces = 0;
    for (const std::string& s : device.Measured()) measured += s.size();
    measurements = device.Measured().size();
    for (const auto& page : device.Documents().front().pages) pieces += page.texts.size();
    FreePrinter();
  }
  std::remove(path.c_str());
  state.counters["measured chars/char"] = static_cast<double>(measured) / static_cast<double>(length);
  state.counters["measurements/piece"] = static_cast<double>(measurements) / static_cast<double>(pieces);
  state.counters["ns/char"] = benchmark::Counter(static_cast<double>(length), benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_LongTextJobLine)
    ->ArgsProduct({{250000, 500000, 1000000}, {0, 1}})
    ->ArgNames({"chars", "blanks"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
