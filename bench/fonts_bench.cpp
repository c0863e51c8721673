// The Qt-free font engine (platform/fonts): what a print device pays to open a font and
// learn the advances of every character it measures (217: printable Latin-1 and the
// rest of Windows-1252), first in the process, again, and at a size not used before.
//
// The first two run once each, in a fresh process: the very first open (fontconfig's
// start-up included) and then the first open of another family.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/fonts/FreeTypeFont.h"

namespace {

int LearnAdvances(FreeTypeFont& font) {
  int sum = 0;
  for (char32_t ch = 0x20; ch < 0x100; ++ch) sum += font.Advance(ch).value_or(0);
  for (char32_t ch :
       {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
        0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178})
    sum += font.Advance(ch).value_or(0);
  return sum;
}

void OpenAndLearn(benchmark::State& state, const char* family, int pixels) {
  for (auto _ : state) {
    const auto font = FreeTypeFont::Open(family, false, false);
    if (!font || !font->SetPixelSize(pixels)) {
      state.SkipWithError("the font was declined");
      return;
    }
    benchmark::DoNotOptimize(LearnAdvances(*font));
  }
}

void BM_FontFirstOpenInProcess(benchmark::State& state) { OpenAndLearn(state, "DejaVu Sans Mono", 83); }
BENCHMARK(BM_FontFirstOpenInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FontFirstOpenOfFamily(benchmark::State& state) { OpenAndLearn(state, "Courier New", 83); }
BENCHMARK(BM_FontFirstOpenOfFamily)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FontOpenAgain(benchmark::State& state) { OpenAndLearn(state, "Courier New", 83); }
BENCHMARK(BM_FontOpenAgain)->Unit(benchmark::kMicrosecond);

// Each iteration a size the face has not had: its line metrics, fontconfig's settings
// for it and 217 glyphs loaded.
void BM_FontNewSize(benchmark::State& state) {
  const auto font = FreeTypeFont::Open("Courier New", false, false);
  int pixels = 100;
  for (auto _ : state) {
    if (!font || !font->SetPixelSize(pixels)) {
      state.SkipWithError("the size was declined");
      return;
    }
    benchmark::DoNotOptimize(LearnAdvances(*font));
    pixels = pixels < 16000 ? pixels + 1 : 100;
  }
}
BENCHMARK(BM_FontNewSize)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
