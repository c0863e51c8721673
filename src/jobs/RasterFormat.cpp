#include "jobs/RasterFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "jobs/BitTranspose.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/Graphics.h"

namespace {

#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
#define KESTRIN_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KESTRIN_VECTOR_CLONES
#endif

constexpr int kHeaderBytes = 4;
// Page columns decoded per pass: this many 64-column words of every bitmap row. The
// pass's stored bits (kWordsPerPass * 64 columns of up to 65536 pixels) are read in
// one chunk of at most 4 MiB; each pass writes whole 64-byte stretches of the rows.
constexpr int kWordsPerPass = 8;
// Zero bytes kept after the chunk so that a 64-bit read near its end stays inside.
constexpr std::size_t kSlack = 16;

// Words are loaded and stored through a byte swap: the format and the bitmap keep the
// first pixel in the most significant bit of the first byte.
static_assert(std::endian::native == std::endian::little, "big-endian hosts need no swap here");

std::uint64_t ByteSwap64(std::uint64_t v) {
  v = (v & 0x00000000FFFFFFFFull) << 32 | (v >> 32);
  v = (v & 0x0000FFFF0000FFFFull) << 16 | ((v >> 16) & 0x0000FFFF0000FFFFull);
  return (v & 0x00FF00FF00FF00FFull) << 8 | ((v >> 8) & 0x00FF00FF00FF00FFull);
}

std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
  std::uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return ByteSwap64(value);
}

// Stores the top `bytes` (8 or 4) bytes of value, most significant first.
void StoreBigEndian(std::uint8_t* out, std::uint64_t value, std::size_t bytes) {
  const std::uint64_t swapped = ByteSwap64(value);
  // A row's last word may be only half inside the row (rows are padded to 32 bits).
  if (bytes == 8)
    std::memcpy(out, &swapped, 8);
  else
    std::memcpy(out, &swapped, 4);
}

// Decodes one page's pixel bits into the bitmap's packed rows. The stored bit sequence
// is an image whose row i is page column x = MaxX - i, read top to bottom. The bitmap
// is filled 64 columns by 64 rows at a time: 64 stored columns (one bitmap word of
// every row) are taken 64 pixels deep, transposed, and each resulting word is one
// bitmap row's 64 pixels.
class PageDecoder {
 public:
  PageDecoder(TFileStream& stream, TBitmap& bitmap)
      : stream_(stream),
        bitmap_(bitmap),
        width_(static_cast<std::uint64_t>(bitmap.Width())),
        height_(static_cast<std::uint64_t>(bitmap.Height())),
        page_bytes_((width_ * height_ + 7) / 8) {}

  void Run() {
    const std::uint64_t last_word = (width_ - 1) / 64;
    std::uint64_t word = last_word + 1;
    while (word > 0) {
      const std::uint64_t high = word - 1;
      const std::uint64_t low = high >= kWordsPerPass - 1 ? high - (kWordsPerPass - 1) : 0;
      DecodeWords(low, high);
      word = low;
    }
  }

 private:
  // Stored column index of page column x.
  std::uint64_t ColumnIndex(std::uint64_t x) const { return width_ - 1 - x; }

  // Decodes bitmap words low..high of every row (page columns 64 * low up to
  // 64 * high + 63): the stored columns of that range, which follow one another in
  // the file, are read as one chunk.
  void DecodeWords(std::uint64_t low, std::uint64_t high) {
    const std::uint64_t right = std::min(64 * high + 63, width_ - 1);
    const std::uint64_t left = 64 * low;
    Fill(ColumnIndex(right) * height_, (ColumnIndex(left) + 1) * height_);
    for (std::uint64_t y = 0; y < height_; y += 64) {
      for (std::uint64_t w = high + 1; w-- > low;) DecodeBlock(w, y);
    }
  }

  // One 64 x 64 block: bitmap word `word` of rows y0 to y0 + 63. Where the processor
  // has AVX2 the transpose rounds run four words at a time.
  KESTRIN_VECTOR_CLONES void DecodeBlock(std::uint64_t word, std::uint64_t y0) {
    std::uint64_t m[64];
    std::uint64_t any_black = 0;
    for (std::uint64_t r = 0; r < 64; ++r) {
      const std::uint64_t x = 64 * word + r;
      m[r] = x < width_ ? BitsAt(ColumnIndex(x) * height_ + y0) : 0;
      any_black |= m[r];
    }
    // A blank block (most of a document page) is already white in the new bitmap.
    if (any_black == 0) return;
    Transpose64(m);
    const std::size_t row_bytes = std::min<std::size_t>(8, bitmap_.BytesPerLine() - 8 * word);
    const std::uint64_t rows = std::min<std::uint64_t>(64, height_ - y0);
    for (std::uint64_t j = 0; j < rows; ++j) {
      // Stored 1 is black; in the bitmap a clear bit is black.
      StoreBigEndian(bitmap_.ScanLine(static_cast<int>(y0 + j)) + 8 * word, ~m[j], row_bytes);
    }
  }

  // The 64 stored bits from bit `bit` of the page on, the first in the top bit.
  std::uint64_t BitsAt(std::uint64_t bit) const {
    const std::uint64_t relative = bit - 8 * base_;
    const std::uint8_t* p = chunk_.data() + relative / 8;
    const unsigned shift = relative % 8;
    // The block below this one reads the next bytes of the same stored column.
    __builtin_prefetch(p + 64);
    const std::uint64_t value = LoadBigEndian64(p);
    return shift == 0 ? value : (value << shift) | (p[8] >> (8 - shift));
  }

  // Makes the chunk hold the page's bytes that contain bits first_bit to end_bit - 1.
  // Passes move forward through the page, so at most one byte (shared by the last
  // column of one pass and the first of the next) is carried over; the rest is read.
  // Bytes past the page or past the end of the file are zero: white.
  void Fill(std::uint64_t first_bit, std::uint64_t end_bit) {
    const std::uint64_t base = first_bit / 8;
    const std::uint64_t end = std::min((end_bit + 7) / 8, page_bytes_);
    const std::uint64_t carried = base_ + filled_ > base ? base_ + filled_ - base : 0;
    const std::size_t size = static_cast<std::size_t>(end - base);
    if (chunk_.size() < size + kSlack) chunk_.resize(size + kSlack);
    if (carried > 0) std::memmove(chunk_.data(), chunk_.data() + (base - base_), static_cast<std::size_t>(carried));
    const std::int64_t wanted = static_cast<std::int64_t>(size - carried);
    const std::int64_t got = wanted > 0 ? stream_.Read(chunk_.data() + carried, wanted) : 0;
    std::memset(chunk_.data() + carried + got, 0, chunk_.size() - static_cast<std::size_t>(carried + got));
    base_ = base;
    filled_ = size;
  }

  TFileStream& stream_;
  TBitmap& bitmap_;
  const std::uint64_t width_, height_, page_bytes_;
  std::vector<std::uint8_t> chunk_;
  std::uint64_t base_ = 0;    // page byte held in chunk_[0]
  std::uint64_t filled_ = 0;  // page bytes held from base_ on
};

}  // namespace

bool RasterPageFollows(const TFileStream& stream) { return stream.Size() - stream.Position() >= kHeaderBytes; }

std::unique_ptr<TBitmap> ReadRasterPage(TFileStream& stream) {
  std::uint8_t header[kHeaderBytes];
  if (stream.Read(header, kHeaderBytes) != kHeaderBytes)
    throw EReadError("Raster page cut short inside its size bytes");
  const int width = (header[0] | header[1] << 8) + 1;
  const int height = (header[2] | header[3] << 8) + 1;
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  if (row_bytes * static_cast<std::size_t>(height) > kMaxRasterPageBytes) {
    throw EOutOfMemory("Raster page of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels exceeds the " + std::to_string(kMaxRasterPageBytes >> 20) +
                       " MiB a page bitmap may take");
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf1bit);
  bitmap->SetSize(width, height);
  PageDecoder(stream, *bitmap).Run();
  return bitmap;
}
