// One-bit A4 600 dpi page images into PDF image objects: the filter the writer chooses
// against G4 and Flate forced, on the first page of each A4 600 dpi kind of the
// benchmark inputs (bench/README.md: document, ordered-dithered halftone, random).
// Counters: bytes written per page and which filter the choice took (1 G4, 0 Flate).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/pdf/OneBitImage.h"

namespace {

constexpr int kWidth = 4960, kHeight = 7016;
constexpr std::size_t kRowBytes = (kWidth + 7) / 8;

enum Kind { kDocument, kHalftone, kRandom };
const char* const kFolders[] = {"a4-600", "a4-600-halftone", "a4-600-random"};

// Rows as the writer takes them: a clear bit black. Empty when the page is missing.
std::vector<std::uint8_t> ReadPage(Kind kind) {
  const char* inputs = std::getenv("KESTRIN_BENCH_INPUTS");
  std::ifstream pbm(std::string(inputs ? inputs : "/tmp/bench-inputs") + "/pages/" + kFolders[kind] + "/p01.pbm",
                    std::ios::binary);
  std::string magic;
  int width = 0, height = 0;
  pbm >> magic >> width >> height;
  pbm.get();
  if (magic != "P4" || width != kWidth || height != kHeight) return {};
  std::vector<std::uint8_t> page(kRowBytes * kHeight);
  pbm.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size()));
  for (auto& byte : page) byte = static_cast<std::uint8_t>(~byte);  // PBM: a set bit is black
  return page;
}

const std::vector<std::uint8_t>& Page(Kind kind) {
  static std::map<Kind, std::vector<std::uint8_t>> pages;
  auto found = pages.find(kind);
  if (found == pages.end()) found = pages.emplace(kind, ReadPage(kind)).first;
  return found->second;
}

class CountingSink final : public PdfSink {
 public:
  void Write(const char*, std::size_t size) override { bytes += size; }
  std::size_t bytes = 0;
};

enum Mode { kChosen, kG4, kFlate };

void PageImage(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  const auto mode = static_cast<Mode>(state.range(1));
  const std::vector<std::uint8_t>& page = Page(kind);
  if (page.empty()) {
    state.SkipWithError("benchmark input page missing: run bench/make-inputs.sh");
    return;
  }
  const ImageRows rows = [&page](int y) { return page.data() + static_cast<std::size_t>(y) * kRowBytes; };
  std::size_t bytes = 0;
  for (auto _ : state) {
    CountingSink sink;
    PdfObjects objects(sink);
    const int id = objects.Reserve();
    if (mode == kChosen)
      WriteOneBitImage(objects, id, kWidth, kHeight, rows);
    else
      WriteOneBitImage(objects, id, kWidth, kHeight, rows, mode == kG4 ? ImageFilter::kFaxG4 : ImageFilter::kFlate);
    objects.Finish(id, id);
    bytes = sink.bytes;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  if (mode == kChosen) state.counters["g4"] = ChooseImageFilter(kWidth, kHeight, rows) == ImageFilter::kFaxG4;
}

BENCHMARK(PageImage)
    ->ArgNames({"kind", "filter"})
    ->ArgsProduct({{kDocument, kHalftone, kRandom}, {kChosen, kG4, kFlate}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
