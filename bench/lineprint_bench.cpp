// TLinePrinter.WriteLine over the 200,000-line report of the benchmark inputs
// (bench/make-inputs.sh OUTDIR; the folder comes from KESTRIN_BENCH_INPUTS, default
// /tmp/bench-inputs), printed as the text job prints it: 1-inch left and top margins,
// Courier New 10 pt, a form-feed line starts a new page.
//
// Against the recording device (300 dpi, 25 units per character: 87 characters to a
// line) it reports lines per second and the width measurements per wrapped line; against
// the built-in "Print to PDF" printer, lines per second of real output.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lineprint/LinePrint.h"
#include "platform/Printers.h"
#include "platform/qt/QtBackends.h"
#include "platform/testing/RecordingDevice.h"

namespace {

std::filesystem::path InputFolder() {
  const char* folder = std::getenv("KESTRIN_BENCH_INPUTS");
  return folder && *folder ? folder : "/tmp/bench-inputs";
}

// The report's lines, split at CR LF; empty when the inputs have not been made.
const std::vector<std::string>& Report() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    std::ifstream file(InputFolder() / "text" / "large.txt", std::ios::binary);
    if (!file) return out;
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      out.push_back(text.substr(start, end - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
  }();
  return lines;
}

bool IsPageBreak(const std::string& line) { return line == "\f"; }

void PrepareTextJob(TLinePrinter& lp) {
  lp.SetTitle("Varnholt");
  lp.SetMarginLeft(1.0f);
  lp.SetMarginTop(1.0f);
}

void BM_WriteLine_RecordingDevice(benchmark::State& state) {
  const auto& report = Report();
  if (report.empty()) {
    state.SkipWithError("no inputs: run bench/make-inputs.sh or set KESTRIN_BENCH_INPUTS");
    return;
  }
  // Which lines are wider than the 2175-unit text area (87 characters of 25 units).
  std::vector<bool> wraps;
  for (const std::string& line : report) wraps.push_back(static_cast<int>(ExpandTabs(line, 8).size()) * 25 > 2175);
  double wrapped_lines = 0, wrapped_measurements = 0, measurements = 0;
  for (auto _ : state) {
    RecordingDevice& device = InstallRecordingDevice();
    TLinePrinter lp(nullptr);
    PrepareTextJob(lp);
    lp.BeginDoc();
    for (std::size_t i = 0; i < report.size(); ++i) {
      const std::string& line = report[i];
      if (IsPageBreak(line)) {
        lp.NewPage();
        continue;
      }
      const std::size_t before = device.Measured().size();
      lp.WriteLine(line);
      const std::size_t count = device.Measured().size() - before;
      measurements += static_cast<double>(count);
      if (wraps[i]) {
        wrapped_lines += 1;
        wrapped_measurements += static_cast<double>(count);
      }
      if (device.Measured().size() > 100000) device.ClearMeasured();
    }
    lp.EndDoc();
    FreePrinter();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(report.size()));
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(report.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["wrapped lines"] = wrapped_lines / static_cast<double>(state.iterations());
  state.counters["measures/wrapped line"] = wrapped_lines > 0 ? wrapped_measurements / wrapped_lines : 0;
  state.counters["measures/line"] = measurements / static_cast<double>(state.iterations() * report.size());
}
BENCHMARK(BM_WriteLine_RecordingDevice)->Unit(benchmark::kMillisecond);

// One very long line (1,000,000 characters of words): the cost of wrapping grows with
// the line, not with its square.
void BM_WriteLine_OneLongLine(benchmark::State& state) {
  std::string line;
  for (int i = 0; line.size() < static_cast<std::size_t>(state.range(0)); ++i)
    line += std::string(static_cast<std::size_t>(1 + i % 11), static_cast<char>('a' + i % 26)) + ' ';
  line.resize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    RecordingDevice& device = InstallRecordingDevice();
    TLinePrinter lp(nullptr);
    PrepareTextJob(lp);
    lp.BeginDoc();
    device.ClearMeasured();
    lp.WriteLine(line);
    lp.EndDoc();
    std::size_t measured = 0;
    for (const std::string& s : device.Measured()) measured += s.size();
    state.counters["measured chars/char"] = static_cast<double>(measured) / static_cast<double>(line.size());
    FreePrinter();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteLine_OneLongLine)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WriteLine_PrintToPdf(benchmark::State& state) {
  const auto& report = Report();
  if (report.empty()) {
    state.SkipWithError("no inputs: run bench/make-inputs.sh or set KESTRIN_BENCH_INPUTS");
    return;
  }
  static bool installed = false;
  if (!installed) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "kestrin-lineprint-bench";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    static int argc = 1;
    static char name[] = "lineprint_bench";
    static char* argv[] = {name, nullptr};
    InstallQtPlatform(argc, argv);
    installed = true;
  }
  for (auto _ : state) {
    FreePrinter();
    Printer().SetPrinterIndex(Printer().IndexOfPrinter("Print to PDF"));
    TLinePrinter lp(nullptr);
    PrepareTextJob(lp);
    lp.BeginDoc();
    for (const std::string& line : report) {
      if (IsPageBreak(line))
        lp.NewPage();
      else
        lp.WriteLine(line);
    }
    lp.EndDoc();
  }
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / "kestrin-lineprint-bench" / "PDF");
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(report.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteLine_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
