#include "lineprint/TextFit.h"

#include "lineprint/LineText.h"

namespace {

// Grows the fit word by word while the whole, trailing blank included, stays within the
// width; the first word is taken without measuring.
std::size_t GrowByWords(std::string_view text, PrefixMeter& meter) {
  std::size_t candidate = NextWordLength(text, 0, meter.WordLimit());
  std::size_t fit;
  do {
    fit = candidate;
    candidate += NextWordLength(text, candidate, meter.WordLimit());
  } while (!text.empty() && !meter.Wider(candidate));
  return fit;
}

// The longest prefix that fits, at least one character, found by halving.
std::size_t Bisect(std::string_view text, PrefixMeter& meter) {
  std::size_t hi = text.size(), lo = 1, previous = 0, mid;
  for (;;) {
    mid = (lo + hi) / 2;
    const int order = meter.Compare(mid);
    if (order > 0)
      hi = mid;
    else if (order < 0)
      lo = mid;
    else
      lo = hi;
    if (mid == previous || lo >= hi) return mid;
    previous = mid;
  }
}

}  // namespace

std::size_t FitPrefixLength(TCanvas& canvas, std::string_view text, int width, bool wrap, std::string& scratch) {
  PrefixMeter meter(canvas, text, width, scratch);
  if (meter.WholeFits()) return text.size();
  if (wrap) {
    const std::size_t fit = GrowByWords(text, meter);
    if (!meter.Wider(fit)) return fit;
  }
  return Bisect(text, meter);
}
