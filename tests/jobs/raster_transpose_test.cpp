#include "jobs/RasterTranspose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct NamedKernels {
  const char* name;
  BandKernels kernels;
};

// Every form this build and processor can run: the portable one always, the vector
// one where there is one.
std::vector<NamedKernels> AvailableKernels() {
  std::vector<NamedKernels> all = {{"portable", PortableBandKernels()}};
  if (VectorBandKernels().transpose) all.push_back({"vector", VectorBandKernels()});
  return all;
}

// Stored columns, kBandColumnBytes * bands bytes each, of random bits; columns listed in
// `blank` hold zeros (white). `density` is the share of black bits.
std::vector<Bytes> RandomColumns(std::mt19937& random, std::size_t count, std::size_t bands, double density,
                                 const std::vector<std::size_t>& blank = {}) {
  std::bernoulli_distribution black(density);
  std::vector<Bytes> columns(count, Bytes(kBandColumnBytes * bands, 0));
  for (std::size_t k = 0; k < count; ++k) {
    if (std::find(blank.begin(), blank.end(), k) != blank.end()) continue;
    for (auto& byte : columns[k])
      for (int bit = 0; bit < 8; ++bit) byte = static_cast<std::uint8_t>(byte << 1 | (black(random) ? 1 : 0));
  }
  return columns;
}

bool StoredBlack(const Bytes& column, std::size_t y) { return (column[y / 8] >> (7 - y % 8) & 1) != 0; }

// The band buffer's bit for band row j, column k: set = white.
bool BandWhite(const Bytes& band, std::size_t j, std::size_t k) {
  const std::uint8_t byte = band[(k / 64) * kBandWordBytes + 8 * j + (k % 64) / 8];
  return (byte >> (7 - k % 8) & 1) != 0;
}

struct TransposeCase {
  std::size_t words;
  std::size_t bands;   // of the columns; the last one is decoded
  double density;
  std::vector<std::size_t> blank;  // columns left white
};

// Every pixel of the band against the stored bit it comes from: columns to bits of a
// row word in order, the offset into the columns, white as set bits, blank stretches
// next to black ones (the forms skip the work for blank stretches).
TEST(RasterTransposeTest, BandsHoldTheStoredBitsTurnedIntoRows) {
  std::vector<std::size_t> first_32;
  for (std::size_t k = 0; k < 32; ++k) first_32.push_back(k);
  const TransposeCase cases[] = {
      {1, 1, 0.5, {}},         {2, 1, 0.5, {}},        {3, 2, 0.5, {}},  {1, 3, 0.02, {}},
      {2, 1, 0.5, first_32},   {1, 1, 1.0, {}},        {1, 1, 0.0, {}},  {2, 2, 0.5, {0, 63, 64, 127}},
  };
  std::mt19937 random(5);
  for (const NamedKernels& form : AvailableKernels()) {
    for (const TransposeCase& c : cases) {
      SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(c.words) + " words, band " +
                   std::to_string(c.bands - 1));
      const auto columns = RandomColumns(random, 64 * c.words, c.bands, c.density, c.blank);
      std::vector<const std::uint8_t*> pointers;
      for (const Bytes& column : columns) pointers.push_back(column.data());
      const std::size_t offset = kBandColumnBytes * (c.bands - 1);
      // A whole band, and the first rows only (a small page or a page's last band).
      for (const std::size_t rows : {kBandRows, std::size_t{3}, std::size_t{130}}) {
        Bytes band(kBandWordBytes * c.words, 0x5A);
        form.kernels.transpose(pointers.data(), c.words, offset, rows, band.data());
        for (std::size_t j = 0; j < rows; ++j) {
          for (std::size_t k = 0; k < 64 * c.words; ++k) {
            ASSERT_EQ(BandWhite(band, j, k), !StoredBlack(columns[k], 8 * offset + j))
                << "row " << j << " of " << rows << ", column " << k;
          }
        }
      }
    }
  }
}

struct CopyCase {
  std::size_t words, rows, bytes, ahead;
};

// Rows copied out of a band buffer land where they belong, whole words and a last half
// word alike, and nothing around them is written.
TEST(RasterTransposeTest, CopiesTakeEachRowsWordsAndWriteNothingElse) {
  const CopyCase cases[] = {
      {1, kBandRows, 8, 0},  {4, kBandRows, 32, 0}, {5, kBandRows, 36, 20}, {9, 7, 72, 3},
      {3, 1, 20, 0},         {1, 3, 4, 0},          {8, 514 - 512, 64, 0},  {6, 5, 48, 0},
  };
  std::mt19937 random(8);
  for (const NamedKernels& form : AvailableKernels()) {
    for (const CopyCase& c : cases) {
      SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(c.rows) + " rows of " + std::to_string(c.bytes) +
                   " bytes");
      Bytes band(kBandWordBytes * c.words);
      for (auto& byte : band) byte = static_cast<std::uint8_t>(random());
      // Each row sits between untouched bytes; `ahead` rows follow the band.
      constexpr std::uint8_t kUntouched = 0xC3;
      const std::size_t stride = c.bytes + 12;
      Bytes out(stride * (c.rows + c.ahead) + 8, kUntouched);
      form.kernels.copy(band.data(), c.rows, c.bytes, out.data() + 4, stride, c.ahead);
      for (std::size_t at = 0; at < out.size(); ++at) {
        const bool inside = at >= 4 && (at - 4) / stride < c.rows && (at - 4) % stride < c.bytes;
        if (!inside) {
          ASSERT_EQ(out[at], kUntouched) << "byte " << at;
          continue;
        }
        const std::size_t j = (at - 4) / stride, b = (at - 4) % stride;
        ASSERT_EQ(out[at], band[(b / 8) * kBandWordBytes + 8 * j + b % 8]) << "row " << j << ", byte " << b;
      }
    }
  }
}

// Realigned columns hold the stored bits from any of the eight bit positions on, the
// bits of the byte after the last one included.
TEST(RasterTransposeTest, RealignedColumnsStartAtTheirFirstBit) {
  std::mt19937 random(13);
  for (const NamedKernels& form : AvailableKernels()) {
    for (const std::size_t bytes : {std::size_t{32}, std::size_t{64}, std::size_t{160}}) {
      for (unsigned shift = 0; shift < 8; ++shift) {
        SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(bytes) + " bytes, shift " +
                     std::to_string(shift));
        Bytes from(bytes + 1);
        for (auto& byte : from) byte = static_cast<std::uint8_t>(random());
        Bytes to(bytes + 8, 0xC3);
        form.kernels.realign(from.data(), shift, to.data(), bytes);
        for (std::size_t bit = 0; bit < 8 * bytes; ++bit) {
          const std::size_t source = bit + shift;
          ASSERT_EQ(to[bit / 8] >> (7 - bit % 8) & 1, from[source / 8] >> (7 - source % 8) & 1) << "bit " << bit;
        }
        for (std::size_t at = bytes; at < to.size(); ++at) ASSERT_EQ(to[at], 0xC3) << "byte " << at;
      }
    }
  }
}

}  // namespace
