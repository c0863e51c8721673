// Raster page decoding: MB/s of job-file data, next to memcpy of the same number of
// bytes in the same run (the bound that any decoder reading the bytes once has). Pages
// of random pixels leave the decoder no blank stretches to skip; the document page is
// mostly white, as printed pages are.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "jobs/RasterFormat.h"
#include "platform/FileStream.h"
#include "platform/Graphics.h"

namespace {

enum PageKind { kRandom, kDocument };

// Bit j of stored column i (page column x = width - 1 - i, row j) of a page that looks
// like a printed document: white, with lines of text 40 pixels high every 100 rows
// between margins of 600 pixels, a quarter of their pixels black.
bool DocumentBlack(int width, int height, int i, int j, std::mt19937_64& random) {
  const int x = width - 1 - i;
  const bool text = x >= 600 && x < width - 600 && j >= 600 && j < height - 600 && j % 100 < 40;
  return text && random() % 4 == 0;
}

// One page of the given kind, written once per size to a temporary job file.
class PageFile {
 public:
  PageFile(int width, int height, PageKind kind) {
    path_ = (std::filesystem::temp_directory_path() /
             ("kestrin-raster-bench-" + std::to_string(getpid()) + "-" + std::to_string(width) + "x" +
              std::to_string(height) + "-" + std::to_string(kind) + ".bin"))
                .string();
    bytes_ = 4 + (static_cast<std::size_t>(width) * height + 7) / 8;
    std::vector<char> data(bytes_);
    data[0] = static_cast<char>((width - 1) & 0xFF);
    data[1] = static_cast<char>((width - 1) >> 8);
    data[2] = static_cast<char>((height - 1) & 0xFF);
    data[3] = static_cast<char>((height - 1) >> 8);
    std::mt19937_64 random(1);
    if (kind == kRandom) {
      for (std::size_t i = 4; i < bytes_; ++i) data[i] = static_cast<char>(random());
    } else {
      std::size_t bit = 0;
      for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j, ++bit)
          if (DocumentBlack(width, height, i, j, random)) data[4 + bit / 8] |= static_cast<char>(0x80 >> (bit % 8));
    }
    std::ofstream(path_, std::ios::binary).write(data.data(), static_cast<std::streamsize>(bytes_));
  }
  ~PageFile() { std::filesystem::remove(path_); }
  const std::string& Path() const { return path_; }
  std::size_t Bytes() const { return bytes_; }

 private:
  std::string path_;
  std::size_t bytes_;
};

const PageFile& FileFor(int width, int height, PageKind kind) {
  static std::map<std::tuple<int, int, PageKind>, std::unique_ptr<PageFile>> files;
  auto& file = files[{width, height, kind}];
  if (!file) file = std::make_unique<PageFile>(width, height, kind);
  return *file;
}

void DecodePages(benchmark::State& state, PageKind kind) {
  const PageFile& file = FileFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), kind);
  for (auto _ : state) {
    TFileStream stream(file.Path(), fmOpenRead | fmShareExclusive);
    auto bitmap = ReadRasterPage(stream);
    benchmark::DoNotOptimize(bitmap->ScanLine(0));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Bytes()));
}

void BM_DecodePage(benchmark::State& state) { DecodePages(state, kRandom); }
void BM_DecodeDocumentPage(benchmark::State& state) { DecodePages(state, kDocument); }

void BM_Memcpy(benchmark::State& state) {
  const std::size_t bytes = 4 + (static_cast<std::size_t>(state.range(0)) * state.range(1) + 7) / 8;
  std::vector<char> from(bytes, 1), to(bytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// A4 at 600 dpi, and a page of 20000 x 20000; random pages also one row short of A4,
// whose columns do not start on byte boundaries.
#define KESTRIN_PAGE_SIZES Args({4960, 7016})->Args({20000, 20000})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_DecodePage)->KESTRIN_PAGE_SIZES->Args({4960, 7015});
BENCHMARK(BM_DecodeDocumentPage)->Args({4960, 7016})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->KESTRIN_PAGE_SIZES;

}  // namespace

BENCHMARK_MAIN();
