// A per-pixel model of the raster job format, written the plain way (one bit at a
// time, as the format describes it), to check the fast decoder against.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

struct PixelPage {
  int width = 0, height = 0;
  std::vector<bool> black;  // row by row
  bool At(int x, int y) const { return black[static_cast<std::size_t>(y) * width + x]; }
};

// Encodes a page: size bytes, then columns from the rightmost, each top to bottom,
// eight pixels a byte, first in the top bit; spare bits of the last byte are `spare`.
inline std::vector<std::uint8_t> EncodePage(const PixelPage& page, bool spare = false) {
  std::vector<std::uint8_t> out = {
      static_cast<std::uint8_t>((page.width - 1) & 0xFF), static_cast<std::uint8_t>((page.width - 1) >> 8),
      static_cast<std::uint8_t>((page.height - 1) & 0xFF), static_cast<std::uint8_t>((page.height - 1) >> 8)};
  int bits = 0;
  std::uint8_t byte = 0;
  for (int i = 0; i < page.width; ++i) {
    for (int y = 0; y < page.height; ++y) {
      byte = static_cast<std::uint8_t>(byte << 1 | (page.At(page.width - 1 - i, y) ? 1 : 0));
      if (++bits == 8) {
        out.push_back(byte);
        bits = 0;
        byte = 0;
      }
    }
  }
  if (bits > 0) {
    const std::uint8_t fill = spare ? static_cast<std::uint8_t>((1u << (8 - bits)) - 1) : 0;
    out.push_back(static_cast<std::uint8_t>(byte << (8 - bits) | fill));
  }
  return out;
}

// Decodes one page from bytes at `offset` exactly as the format's reading algorithm
// does: bit by bit, a missing byte reading as zero. Advances offset past the page.
inline PixelPage DecodeReference(const std::vector<std::uint8_t>& bytes, std::size_t& offset) {
  auto next = [&]() -> unsigned { return offset < bytes.size() ? bytes[offset++] : 0u; };
  const unsigned max_x = next() | next() << 8;
  const unsigned max_y = next() | next() << 8;
  PixelPage page{static_cast<int>(max_x + 1), static_cast<int>(max_y + 1), {}};
  page.black.assign(static_cast<std::size_t>(page.width) * page.height, false);
  unsigned buffer = 0, left = 0;
  for (unsigned i = 0; i <= max_x; ++i) {
    for (unsigned y = 0; y <= max_y; ++y) {
      if (left == 0) {
        buffer = next();
        left = 8;
      }
      page.black[static_cast<std::size_t>(y) * page.width + (max_x - i)] = (buffer & 0x80) != 0;
      buffer = (buffer << 1) & 0xFF;
      --left;
    }
  }
  return page;
}

inline PixelPage RandomPage(std::mt19937& random, int width, int height) {
  PixelPage page{width, height, {}};
  page.black.resize(static_cast<std::size_t>(width) * height);
  std::bernoulli_distribution coin(0.5);
  for (std::size_t i = 0; i < page.black.size(); ++i) page.black[i] = coin(random);
  return page;
}

// One page of `width` x `height` pixels in the job format, black where `black` says.
inline std::string RasterPage(int width, int height, const std::function<bool(int x, int y)>& black) {
  PixelPage page{width, height, std::vector<bool>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) page.black[static_cast<std::size_t>(y) * width + x] = black(x, y);
  const std::vector<std::uint8_t> bytes = EncodePage(page);
  return std::string(bytes.begin(), bytes.end());
}

// `pages` such pages, one after the other: a whole raster job.
inline std::string RasterJob(int pages, int width, int height, const std::function<bool(int, int)>& black) {
  std::string job;
  for (int page = 0; page < pages; ++page) job += RasterPage(width, height, black);
  return job;
}
