// The raster job file: a plain sequence of pages, no header or trailer. A page is
// MaxX and MaxY (unsigned 16-bit, little-endian; the page is MaxX + 1 by MaxY + 1
// pixels) followed by ceil((MaxX + 1) * (MaxY + 1) / 8) bytes of pixels, one bit each
// (1 = black), most significant bit first, stored column by column from the rightmost
// column to the leftmost, each column from top to bottom, with no alignment between
// columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class TBitmap;
class TFileStream;

// The largest page bitmap that ReadRasterPage creates, in bytes. A page of the
// format's full size (65536 x 65536, 512 MiB) is refused rather than risking the
// system's memory; 256 MiB still holds an A0 sheet at 600 dpi more than three times.
constexpr std::size_t kMaxRasterPageBytes = std::size_t{256} << 20;

// True when the stream holds at least a page's four size bytes from its position on.
// A shorter tail (one to three bytes) is not a page: the job ends before it.
bool RasterPageFollows(const TFileStream& stream);

// Decodes the page that starts at the stream's position into a new one-bit bitmap of
// MaxX + 1 by MaxY + 1 pixels and leaves the stream right after the page's last pixel
// byte (or at the end of the file). Pixel bytes missing at the end of the file decode
// as white. Raises EReadError when the four size bytes are cut short and EOutOfMemory
// when the bitmap would exceed kMaxRasterPageBytes or cannot be allocated.
//
// The pixels are read in chunks of at most 4 MiB of stored columns, never the whole
// page, and turned into the bitmap's rows by bit-matrix transposes (RasterTranspose.h),
// with AVX2 where the processor has it. Buffers are kept per thread from one page to
// the next, so a job's pages reuse them.
std::unique_ptr<TBitmap> ReadRasterPage(TFileStream& stream);
