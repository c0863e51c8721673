// The inner steps of the raster page decoder: turning stored page columns into bitmap
// rows, one band of rows and a run of 64-column bitmap words at a time.
//
// The decoder hands over one pointer per page column, each to that column's pixels
// starting on a byte boundary (top pixel first, eight to a byte, most significant bit
// first, 1 = black). The band is first transposed word by word into a band buffer,
// where each word's pieces lie together so that the transposes write memory in order,
// and then copied out row by row, each bitmap row receiving all its bytes of the band
// at once. Both steps produce the bitmap's form: leftmost pixel in the most
// significant bit, clear bit = black.
#pragma once

#include <cstddef>
#include <cstdint>

// Page rows per band, and the bytes of every column that one band reads (one cache
// line's worth, so that each line of the stored columns is fetched once).
constexpr std::size_t kBandRows = 512;
constexpr std::size_t kBandColumnBytes = kBandRows / 8;
// The band buffer holds, for word w and band row j, the row's eight bytes of that word
// at w * kBandWordBytes + 8 * j. A word takes a cache line more than its pieces, so
// that the words of one row do not all fall into the same cache set.
constexpr std::size_t kBandWordBytes = 8 * kBandRows + 64;

// Decodes one band of `words` bitmap words (64 * words page columns, x0 to
// x0 + 64 * words - 1, for some x0 that is a multiple of 64) into the band buffer.
// columns[k], k < 64 * words, points to the pixels of page column x0 + k; bytes
// offset to offset + kBandColumnBytes - 1 are read: page rows 8 * offset on. A column
// that lies outside the page points to zero bytes, so it decodes as white. Band rows 0
// to rows - 1 are decoded, and maybe some beyond (a last band of a few rows, or a
// small page, costs only what it needs); rows past the page's bottom decode from
// whatever the columns hold there.
using BandTransposer = void (*)(const std::uint8_t* const* columns, std::size_t words, std::size_t offset,
                                std::size_t rows, std::uint8_t* band);

// Copies band rows 0 to rows - 1 out of the band buffer: `bytes` bytes of each (at most
// 8 * words, a multiple of 4) to out + j * out_stride for band row j. Meanwhile it has
// the same bytes of the next band's first `ahead` rows (kBandRows rows further on)
// fetched into the cache, so that the next copy finds them there.
using BandCopier = void (*)(const std::uint8_t* band, std::size_t rows, std::size_t bytes, std::uint8_t* out,
                            std::size_t out_stride, std::size_t ahead);

// Copies the bits that start `shift` bits (0 to 7) into `from` so that they start at
// the top bit of `to`, `bytes` bytes of them (a multiple of 32): the columns of a page
// whose height is not a multiple of 8 do not all start on byte boundaries. Reads
// from[0] to from[bytes].
using ColumnRealigner = void (*)(const std::uint8_t* from, unsigned shift, std::uint8_t* to, std::size_t bytes);

struct BandKernels {
  BandTransposer transpose;
  BandCopier copy;
  ColumnRealigner realign;
};

// Plain C++ (64 x 64 bit-matrix transposes); runs everywhere.
BandKernels PortableBandKernels();

// The AVX2 forms (byte transposes and byte-sign masks 32 columns at a time, rows
// copied four words at a time, columns realigned 32 bytes at a time); null members
// where the build or the processor lacks AVX2.
BandKernels VectorBandKernels();

// The fastest forms this processor runs; the decoder uses these.
BandKernels BandKernelsForThisProcessor();
