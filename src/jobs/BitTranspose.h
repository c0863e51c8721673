// Transposing 64 x 64 bit matrices: the step between images stored column by column
// and bitmaps stored row by row.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Words are loaded and stored through a byte swap: the stored pixels and the bitmap
// both keep the first pixel in the most significant bit of the first byte.
static_assert(std::endian::native == std::endian::little, "big-endian hosts need no swap here");

inline std::uint64_t ByteSwap64(std::uint64_t v) {
  v = (v & 0x00000000FFFFFFFFull) << 32 | (v >> 32);
  v = (v & 0x0000FFFF0000FFFFull) << 16 | ((v >> 16) & 0x0000FFFF0000FFFFull);
  return (v & 0x00FF00FF00FF00FFull) << 8 | ((v >> 8) & 0x00FF00FF00FF00FFull);
}

// The eight bytes at p as one word, the first byte in the top bits.
inline std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
  std::uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return ByteSwap64(value);
}

inline void StoreBigEndian64(std::uint8_t* p, std::uint64_t value) {
  const std::uint64_t swapped = ByteSwap64(value);
  std::memcpy(p, &swapped, sizeof swapped);
}

// One round of the transpose below: exchanges the j x j blocks that lie across the
// diagonal of every 2j x 2j block.
template <int J, std::uint64_t Mask>
inline void TransposeRound(std::uint64_t m[64]) {
  for (int k0 = 0; k0 < 64; k0 += 2 * J) {
    for (int k = k0; k < k0 + J; ++k) {
      const std::uint64_t t = (m[k] ^ (m[k + J] >> J)) & Mask;
      m[k] ^= t;
      m[k + J] ^= t << J;
    }
  }
}

// Transposes a 64 x 64 bit matrix in place: word r is row r, its most significant bit
// column 0. Quadrants are swapped, then the quadrants of the quadrants, down to single
// bits: six rounds of 32 masked exchanges, each round unrolled for its own block size.
inline void Transpose64(std::uint64_t m[64]) {
  TransposeRound<32, 0x00000000FFFFFFFFull>(m);
  TransposeRound<16, 0x0000FFFF0000FFFFull>(m);
  TransposeRound<8, 0x00FF00FF00FF00FFull>(m);
  TransposeRound<4, 0x0F0F0F0F0F0F0F0Full>(m);
  TransposeRound<2, 0x3333333333333333ull>(m);
  TransposeRound<1, 0x5555555555555555ull>(m);
}
