// One-bit A4 600 dpi page images into PDF image objects: the filter the writer chooses
// against G4 and Flate forced, on three kinds of page. Counters: bytes written per
// page and which filter the choice took (1 G4, 0 Flate).
//   text:     the benchmark inputs' first A4 600 dpi page (KESTRIN_BENCH_INPUTS, default
//             /tmp/bench-inputs; see /work/shared/bench/make-inputs.sh), or skipped
//   halftone: a smooth grey ramp, ordered-dithered (8 x 8 Bayer), as a photograph prints
//   random:   every pixel black or white at random
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/pdf/OneBitImage.h"

namespace {

constexpr int kWidth = 4960, kHeight = 7016;
constexpr std::size_t kRowBytes = (kWidth + 7) / 8;

enum Kind { kText, kHalftone, kRandom };

// Rows as the writer takes them: a clear bit black. Empty when the page is missing.
std::vector<std::uint8_t> MakePage(Kind kind) {
  std::vector<std::uint8_t> page(kRowBytes * kHeight, 0xFF);
  if (kind == kText) {
    const char* inputs = std::getenv("KESTRIN_BENCH_INPUTS");
    std::ifstream pbm(std::string(inputs ? inputs : "/tmp/bench-inputs") + "/pages/a4-600/p01.pbm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0;
    pbm >> magic >> width >> height;
    pbm.get();
    if (magic != "P4" || width != kWidth || height != kHeight) return {};
    pbm.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size()));
    for (auto& byte : page) byte = static_cast<std::uint8_t>(~byte);  // PBM: a set bit is black
  } else if (kind == kHalftone) {
    static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int grey = (x * 37 / kWidth + y * 27 / kHeight) % 64;  // bands of a ramp
        if (bayer[y % 8][x % 8] < grey) page[y * kRowBytes + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
      }
  } else {
    std::mt19937_64 random(7);
    for (auto& byte : page) byte = static_cast<std::uint8_t>(random());
  }
  return page;
}

const std::vector<std::uint8_t>& Page(Kind kind) {
  static std::map<Kind, std::vector<std::uint8_t>> pages;
  auto found = pages.find(kind);
  if (found == pages.end()) found = pages.emplace(kind, MakePage(kind)).first;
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
    state.SkipWithError("benchmark input page missing");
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
    ->ArgsProduct({{kText, kHalftone, kRandom}, {kChosen, kG4, kFlate}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
