#include "jobs/RasterTranspose.h"

#include <cstring>

#include "jobs/BitTranspose.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KESTRIN_AVX2_TRANSPOSE 1
#include <immintrin.h>
#endif

namespace {

// One 64 x 64 block: 64 columns from byte `offset` on, into 64 row words.
void TransposeBlockPortable(const std::uint8_t* const* columns, std::size_t offset, std::uint8_t* words) {
  std::uint64_t m[64];
  std::uint64_t any_black = 0;
  for (int k = 0; k < 64; ++k) {
    m[k] = LoadBigEndian64(columns[k] + offset);
    any_black |= m[k];
  }
  // Blank blocks (most of a document page) need no transpose.
  if (any_black != 0) Transpose64(m);
  // Stored 1 is black; in the bitmap a clear bit is black.
  for (std::size_t j = 0; j < 64; ++j) StoreBigEndian64(words + 8 * j, ~m[j]);
}

// Band row j's words `from` to the row's end (see BandCopier) into `row`.
void CopyRowPortable(const std::uint8_t* band, std::size_t j, std::size_t from, std::size_t bytes,
                     std::uint8_t* row) {
  const std::uint8_t* piece = band + (from / 8) * kBandWordBytes + 8 * j;
  std::size_t at = from;
  for (; at + 8 <= bytes; at += 8, piece += kBandWordBytes) std::memcpy(row + at, piece, 8);
  if (at < bytes) std::memcpy(row + at, piece, 4);
}

// The bitmap's rows are seldom in the cache when the copy reaches them: while row j is
// copied, the row kPrefetchRows further on is fetched, so that its cache lines are
// there when its turn comes (rows up to `end` exist).
constexpr std::size_t kPrefetchRows = 8;

inline void PrefetchRowAhead(std::uint8_t* out, std::size_t j, std::size_t end, std::size_t out_stride,
                             std::size_t bytes) {
  if (j + kPrefetchRows >= end) return;
  std::uint8_t* row = out + (j + kPrefetchRows) * out_stride;
  for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(row + at, 1, 3);
  __builtin_prefetch(row + bytes - 1, 1, 3);
}

void RealignColumnPortable(const std::uint8_t* from, unsigned shift, std::uint8_t* to, std::size_t bytes) {
  if (shift == 0) {
    std::memcpy(to, from, bytes);
    return;
  }
  std::uint64_t next = LoadBigEndian64(from);
  for (std::size_t at = 0; at < bytes; at += 8) {
    const std::uint64_t word = next;
    // The last word's follower is only needed for its top byte, which from[bytes] holds.
    next = at + 8 < bytes ? LoadBigEndian64(from + at + 8) : std::uint64_t{from[bytes]} << 56;
    StoreBigEndian64(to + at, word << shift | next >> (64 - shift));
  }
}

void TransposeBandPortable(const std::uint8_t* const* columns, std::size_t words, std::size_t offset,
                           std::size_t rows, std::uint8_t* band) {
  for (std::size_t word = 0; word < words; ++word) {
    for (std::size_t part = 0; part < (rows + 63) / 64; ++part)
      TransposeBlockPortable(columns + 64 * word, offset + 8 * part, band + word * kBandWordBytes + 8 * 64 * part);
  }
}

// Four rows at a time, word by word: the four rows' pieces of a word lie together, and
// each row receives its bytes in address order.
void CopyBandPortable(const std::uint8_t* band, std::size_t rows, std::size_t bytes, std::uint8_t* out,
                      std::size_t out_stride, std::size_t ahead) {
  const std::size_t whole = bytes / 8 * 8;
  std::size_t j = 0;
  for (; j + 4 <= rows; j += 4) {
    std::uint8_t* row = out + j * out_stride;
    for (std::size_t r = j; r < j + 4; ++r) PrefetchRowAhead(out, r, rows + ahead, out_stride, bytes);
    for (std::size_t at = 0; at < whole; at += 8) {
      const std::uint8_t* pieces = band + (at / 8) * kBandWordBytes + 8 * j;
      for (std::size_t r = 0; r < 4; ++r) std::memcpy(row + r * out_stride + at, pieces + 8 * r, 8);
    }
    if (whole < bytes) {
      for (std::size_t r = 0; r < 4; ++r) CopyRowPortable(band, j + r, whole, bytes, row + r * out_stride);
    }
  }
  for (; j < rows; ++j) CopyRowPortable(band, j, 0, bytes, out + j * out_stride);
}

#ifdef KESTRIN_AVX2_TRANSPOSE

#define KESTRIN_AVX2 __attribute__((target("avx2")))

// One round of the in-lane 16 x 16 byte transpose below: rows r and r + Bit are
// interleaved byte by byte.
template <int Bit>
KESTRIN_AVX2 inline void InterleaveRows(__m256i v[16]) {
  for (int r = 0; r < 16; ++r) {
    if (r & Bit) continue;
    const __m256i low = _mm256_unpacklo_epi8(v[r], v[r | Bit]);
    v[r | Bit] = _mm256_unpackhi_epi8(v[r], v[r | Bit]);
    v[r] = low;
  }
}

// Transposes a 16 x 16 byte matrix in each 128-bit lane: afterwards byte r of vector c
// is what byte c of vector r was. Each round moves one bit of the byte index into the
// vector index and one bit of the vector index into the byte index.
KESTRIN_AVX2 inline void Transpose16x16Bytes(__m256i v[16]) {
  InterleaveRows<8>(v);
  InterleaveRows<4>(v);
  InterleaveRows<2>(v);
  InterleaveRows<1>(v);
}

// 32 page columns by 128 rows (16 bytes of each column), into the low or high four
// bytes of 128 row words, 8 bytes apart. The low lane of every vector carries columns
// 0 to 15, the high lane columns 16 to 31, each group of eight in reverse order: after
// the byte transpose, byte i of vector b is byte b of column i ^ 7, so the sign-bit
// mask of a vector, stored little-endian, has the pixel of column i in bit 7 - i % 8
// of its byte i / 8, the bitmap's order. Adding every byte to itself brings up the
// next row's pixels.
KESTRIN_AVX2 void TransposeTileAvx2(const std::uint8_t* const* columns, std::size_t offset, std::uint8_t* words) {
  __m256i v[16];
  __m256i any_black = _mm256_setzero_si256();
  for (int r = 0; r < 16; ++r) {
    const std::uint8_t* low = columns[r ^ 7] + offset;
    const std::uint8_t* high = columns[16 + (r ^ 7)] + offset;
    v[r] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high), reinterpret_cast<const __m128i*>(low));
    any_black = _mm256_or_si256(any_black, v[r]);
  }
  if (_mm256_testz_si256(any_black, any_black)) {
    const std::uint32_t white = 0xFFFFFFFFu;
    for (std::size_t j = 0; j < 128; ++j) std::memcpy(words + 8 * j, &white, sizeof white);
    return;
  }
  Transpose16x16Bytes(v);
  const __m256i ones = _mm256_set1_epi8(-1);
  for (int b = 0; b < 16; ++b) {
    // Stored 1 is black; in the bitmap a clear bit is black.
    __m256i bits = _mm256_xor_si256(v[b], ones);
    for (int bit = 0; bit < 8; ++bit) {
      const std::uint32_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(bits));
      std::memcpy(words + 8 * (8 * b + bit), &mask, sizeof mask);
      bits = _mm256_add_epi8(bits, bits);
    }
  }
}

KESTRIN_AVX2 void TransposeBandAvx2(const std::uint8_t* const* columns, std::size_t words, std::size_t offset,
                                    std::size_t rows, std::uint8_t* band) {
  // Columns are fetched two tiles ahead of their transpose.
  constexpr std::size_t kAhead = 2;
  for (std::size_t tile = 0; tile < 2 * words; ++tile) {
    if (tile + kAhead < 2 * words) {
      for (std::size_t k = 0; k < 32; ++k) {
        const std::uint8_t* next = columns[32 * (tile + kAhead) + k] + offset;
        _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(next + kBandColumnBytes - 1), _MM_HINT_T0);
      }
    }
    std::uint8_t* out = band + (tile / 2) * kBandWordBytes + 4 * (tile % 2);
    for (std::size_t part = 0; part < (rows + 127) / 128; ++part)
      TransposeTileAvx2(columns + 32 * tile, offset + 16 * part, out + 8 * 128 * part);
  }
}

// Four band rows' words 4 * group to 4 * group + 3: the pieces of each word for the
// four rows lie together, so four loads and a 4 x 4 transpose of 64-bit pieces give the
// four rows' 32 bytes.
KESTRIN_AVX2 inline void CopyFourRowsOfFourWords(const std::uint8_t* pieces, std::uint8_t* out,
                                                 std::size_t out_stride) {
  __m256i w[4];
  for (int k = 0; k < 4; ++k) w[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pieces + k * kBandWordBytes));
  const __m256i rows02_of01 = _mm256_unpacklo_epi64(w[0], w[1]);
  const __m256i rows13_of01 = _mm256_unpackhi_epi64(w[0], w[1]);
  const __m256i rows02_of23 = _mm256_unpacklo_epi64(w[2], w[3]);
  const __m256i rows13_of23 = _mm256_unpackhi_epi64(w[2], w[3]);
  const __m256i row[4] = {_mm256_permute2x128_si256(rows02_of01, rows02_of23, 0x20),
                          _mm256_permute2x128_si256(rows13_of01, rows13_of23, 0x20),
                          _mm256_permute2x128_si256(rows02_of01, rows02_of23, 0x31),
                          _mm256_permute2x128_si256(rows13_of01, rows13_of23, 0x31)};
  for (int k = 0; k < 4; ++k) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k * out_stride), row[k]);
}

KESTRIN_AVX2 void CopyBandAvx2(const std::uint8_t* band, std::size_t rows, std::size_t bytes, std::uint8_t* out,
                               std::size_t out_stride, std::size_t ahead) {
  const std::size_t whole = bytes / 32 * 32;
  std::size_t j = 0;
  for (; j + 4 <= rows; j += 4) {
    std::uint8_t* row = out + j * out_stride;
    for (std::size_t r = j; r < j + 4; ++r) PrefetchRowAhead(out, r, rows + ahead, out_stride, bytes);
    for (std::size_t at = 0; at < whole; at += 32)
      CopyFourRowsOfFourWords(band + (at / 8) * kBandWordBytes + 8 * j, row + at, out_stride);
    if (whole < bytes) {
      for (std::size_t r = 0; r < 4; ++r) CopyRowPortable(band, j + r, whole, bytes, row + r * out_stride);
    }
  }
  for (; j < rows; ++j) CopyRowPortable(band, j, 0, bytes, out + j * out_stride);
}

// Every byte takes its own top bits shifted up and the next byte's bits shifted down;
// the shifts run on 16-bit lanes, so the bits that cross into a neighbouring byte are
// masked off.
KESTRIN_AVX2 void RealignColumnAvx2(const std::uint8_t* from, unsigned shift, std::uint8_t* to, std::size_t bytes) {
  if (shift == 0) {
    std::memcpy(to, from, bytes);
    return;
  }
  const __m128i up = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m128i down = _mm_cvtsi32_si128(static_cast<int>(8 - shift));
  const __m256i high_bits = _mm256_set1_epi8(static_cast<char>(0xFF << shift));
  const __m256i low_bits = _mm256_set1_epi8(static_cast<char>(0xFF >> (8 - shift)));
  for (std::size_t at = 0; at < bytes; at += 32) {
    const __m256i these = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + at));
    const __m256i following = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + at + 1));
    const __m256i top = _mm256_and_si256(_mm256_sll_epi16(these, up), high_bits);
    const __m256i bottom = _mm256_and_si256(_mm256_srl_epi16(following, down), low_bits);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at), _mm256_or_si256(top, bottom));
  }
}

#endif

}  // namespace

BandKernels PortableBandKernels() { return {TransposeBandPortable, CopyBandPortable, RealignColumnPortable}; }

BandKernels VectorBandKernels() {
#ifdef KESTRIN_AVX2_TRANSPOSE
  if (__builtin_cpu_supports("avx2")) return {TransposeBandAvx2, CopyBandAvx2, RealignColumnAvx2};
#endif
  return {nullptr, nullptr, nullptr};
}

BandKernels BandKernelsForThisProcessor() {
  static const BandKernels chosen = [] {
    const BandKernels vector = VectorBandKernels();
    return vector.transpose ? vector : PortableBandKernels();
  }();
  return chosen;
}
