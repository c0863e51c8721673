#include "jobs/RasterFormat.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "jobs/RasterTranspose.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/Graphics.h"

namespace {

constexpr int kHeaderBytes = 4;
// Stored bytes read per pass at most: as many whole 64-column bitmap words as fit (at
// least one, which for the tallest page, 65536 pixels, takes 512 KiB).
constexpr std::uint64_t kChunkBytes = std::uint64_t{4} << 20;
// Bitmap words per pass at most, so that the band buffer (kBandWordBytes a word) of a
// short, wide page stays within the processor's second-level cache.
constexpr std::uint64_t kMaxWordsPerPass = 64;
// Bytes kept after the chunk's data: a band reads up to kBandColumnBytes - 1 bytes past
// the end of a column, and realigning a column one byte more.
constexpr std::size_t kSlack = 2 * kBandColumnBytes;

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// Bitmap words per pass for a page of `words` words a row and `column_bytes` stored
// bytes a column: as many as a chunk holds, spread evenly over the passes that the page
// then needs, since every pass sweeps all of the bitmap's rows.
std::uint64_t WordsPerPass(std::uint64_t words, std::uint64_t column_bytes) {
  const std::uint64_t most = std::clamp<std::uint64_t>(kChunkBytes / (64 * column_bytes), 1, kMaxWordsPerPass);
  return CeilDiv(words, CeilDiv(words, most));
}

// The decoder's buffers, kept from page to page (per thread) so that the pages of a job
// reuse them instead of taking fresh memory, and its page faults, for every page. They
// only grow, and stay within a chunk, its realigned copy and one band.
struct DecodeBuffers {
  std::vector<std::uint8_t> chunk;      // the pass's stored bytes, as read
  std::vector<std::uint8_t> realigned;  // its columns moved onto byte boundaries
  std::vector<std::uint8_t> band;       // see RasterTranspose.h
  std::vector<std::uint8_t> blank;      // zeros: the columns right of the page
  std::vector<const std::uint8_t*> columns;

  template <typename T>
  static void AtLeast(std::vector<T>& buffer, std::size_t size) {
    if (buffer.size() < size) buffer.resize(size);
  }
};

thread_local DecodeBuffers buffers;

// Decodes one page's pixel bits into the bitmap's packed rows. The stored bit sequence
// is an image whose row i is page column x = MaxX - i, read top to bottom. The page is
// decoded in passes from its right edge to its left: a pass reads the stored columns of
// a run of 64-column bitmap words, which follow one another in the file, as one chunk,
// and turns them into those words of every bitmap row, one band of kBandRows rows at a
// time (RasterTranspose.h): the band is transposed into a small buffer and then copied
// into the bitmap, each row receiving all its bytes of the pass at once. Every byte of
// every row, padding included, is written, so the bitmap needs no white fill first.
class PageDecoder {
 public:
  PageDecoder(TFileStream& stream, TBitmap& bitmap)
      : stream_(stream),
        bitmap_(bitmap),
        width_(static_cast<std::uint64_t>(bitmap.Width())),
        height_(static_cast<std::uint64_t>(bitmap.Height())),
        page_bytes_(CeilDiv(width_ * height_, 8)),
        column_bytes_(kBandColumnBytes * CeilDiv(height_, kBandRows)),
        words_per_pass_(WordsPerPass(CeilDiv(width_, 64), CeilDiv(height_, 8))),
        kernels_(BandKernelsForThisProcessor()) {
    DecodeBuffers::AtLeast(buffers.blank, column_bytes_);
    DecodeBuffers::AtLeast(buffers.band, kBandWordBytes * words_per_pass_);
    DecodeBuffers::AtLeast(buffers.columns, 64 * words_per_pass_);
  }

  void Run() {
    std::uint64_t word = CeilDiv(width_, 64);
    while (word > 0) {
      const std::uint64_t high = word - 1;
      const std::uint64_t low = high + 1 >= words_per_pass_ ? high + 1 - words_per_pass_ : 0;
      DecodeWords(low, high);
      word = low;
    }
  }

 private:
  // Stored column index of page column x.
  std::uint64_t ColumnIndex(std::uint64_t x) const { return width_ - 1 - x; }

  // Decodes bitmap words low..high of every row (page columns 64 * low up to
  // 64 * high + 63).
  void DecodeWords(std::uint64_t low, std::uint64_t high) {
    const std::uint64_t right = std::min(64 * high + 63, width_ - 1);
    const std::uint64_t left = 64 * low;
    Fill(ColumnIndex(right) * height_, (ColumnIndex(left) + 1) * height_);
    const std::size_t words = static_cast<std::size_t>(high - low + 1);
    PointColumns(left, right, 64 * words);
    // The row's last word may be only half inside it (rows are padded to 32 bits).
    const std::size_t row_bytes = std::min<std::size_t>(8 * words, bitmap_.BytesPerLine() - 8 * low);
    for (std::uint64_t y0 = 0; y0 < height_; y0 += kBandRows) {
      const std::uint64_t rows = std::min<std::uint64_t>(kBandRows, height_ - y0);
      kernels_.transpose(buffers.columns.data(), words, static_cast<std::size_t>(y0 / 8),
                         static_cast<std::size_t>(rows), buffers.band.data());
      const std::uint64_t ahead = height_ - y0 - rows;
      kernels_.copy(buffers.band.data(), rows, row_bytes, bitmap_.ScanLine(static_cast<int>(y0)) + 8 * low,
                    bitmap_.BytesPerLine(), ahead);
    }
  }

  // Points buffers.columns[k] at the pixels of page column left + k, byte-aligned. When
  // the page height is a multiple of 8 every column starts on a byte boundary and is
  // used in the chunk where it stands; otherwise the pass's columns are first shifted
  // into place in buffers.realigned. Columns right of the page are blank.
  void PointColumns(std::uint64_t left, std::uint64_t right, std::size_t count) {
    const bool aligned = height_ % 8 == 0;
    if (!aligned) DecodeBuffers::AtLeast(buffers.realigned, (right - left + 1) * column_bytes_);
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint64_t x = left + k;
      if (x > right) {
        buffers.columns[k] = buffers.blank.data();
        continue;
      }
      const std::uint64_t bit = ColumnIndex(x) * height_ - 8 * base_;
      if (aligned) {
        buffers.columns[k] = buffers.chunk.data() + bit / 8;
      } else {
        std::uint8_t* column = buffers.realigned.data() + k * column_bytes_;
        kernels_.realign(buffers.chunk.data() + bit / 8, static_cast<unsigned>(bit % 8), column, column_bytes_);
        buffers.columns[k] = column;
      }
    }
  }

  // Makes the chunk hold the page's bytes that contain bits first_bit to end_bit - 1.
  // Passes move forward through the page, so at most one byte (shared by the last
  // column of one pass and the first of the next) is carried over; the rest is read.
  // Bytes past the page or past the end of the file are zero: white.
  void Fill(std::uint64_t first_bit, std::uint64_t end_bit) {
    const std::uint64_t base = first_bit / 8;
    const std::uint64_t end = std::min(CeilDiv(end_bit, 8), page_bytes_);
    const std::uint64_t carried = base_ + filled_ > base ? base_ + filled_ - base : 0;
    const std::size_t size = static_cast<std::size_t>(end - base);
    DecodeBuffers::AtLeast(buffers.chunk, size + kSlack);
    if (carried > 0) std::memmove(buffers.chunk.data(), buffers.chunk.data() + (base - base_), static_cast<std::size_t>(carried));
    const std::int64_t wanted = static_cast<std::int64_t>(size - carried);
    const std::int64_t got = wanted > 0 ? stream_.Read(buffers.chunk.data() + carried, wanted) : 0;
    std::memset(buffers.chunk.data() + carried + got, 0, size + kSlack - static_cast<std::size_t>(carried + got));
    base_ = base;
    filled_ = size;
  }

  TFileStream& stream_;
  TBitmap& bitmap_;
  const std::uint64_t width_, height_, page_bytes_;
  const std::size_t column_bytes_;  // bytes of a column that the bands read
  const std::uint64_t words_per_pass_;
  const BandKernels kernels_;
  std::uint64_t base_ = 0;    // page byte held in buffers.chunk[0]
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
  // The decoder writes every byte of the bitmap.
  bitmap->SetSizeUndefined(width, height);
  PageDecoder(stream, *bitmap).Run();
  return bitmap;
}
