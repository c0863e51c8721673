#include "platform/pdf/ColourChanges.h"

#include <cstring>

namespace {

// Black pixels as set bits, the leftmost pixel in the top bit.
std::uint64_t BlackBits(const std::uint8_t* bytes, int count) {
  std::uint64_t word = 0;
  if (count == 8) {
    std::memcpy(&word, bytes, 8);
    word = __builtin_bswap64(word);
  } else {
    for (int i = 0; i < count; ++i) word |= std::uint64_t{bytes[i]} << (56 - 8 * i);
  }
  return ~word;
}

// Appends the positions of the set bits of `edges`, leftmost first; bit 63 is `base`.
std::int32_t* AppendEdges(std::uint64_t edges, std::int32_t base, std::int32_t* out) {
  while (edges) {
    const int offset = __builtin_clzll(edges);
    *out++ = base + offset;
    edges ^= (std::uint64_t{1} << 63) >> offset;
  }
  return out;
}

}  // namespace

int FindColourChanges(const std::uint8_t* row, int width, std::int32_t* changes) {
  std::int32_t* out = changes;
  std::uint64_t before = 0;  // the pixel left of the word, black as 1, in the top bit
  const int whole_words = width / 64;
  for (int w = 0; w < whole_words; ++w) {
    const std::uint64_t black = BlackBits(row + 8 * w, 8);
    const std::uint64_t edges = black ^ ((black >> 1) | before);
    if (edges) out = AppendEdges(edges, 64 * w, out);
    before = black << 63;
  }
  const int rest = width - 64 * whole_words;
  if (rest > 0) {
    const std::uint64_t black = BlackBits(row + 8 * whole_words, (rest + 7) / 8);
    const std::uint64_t inside = ~std::uint64_t{0} << (64 - rest);
    out = AppendEdges((black ^ ((black >> 1) | before)) & inside, 64 * whole_words, out);
  }
  const int count = static_cast<int>(out - changes);
  for (int i = 0; i < kChangeSentinels; ++i) *out++ = width;
  return count;
}
