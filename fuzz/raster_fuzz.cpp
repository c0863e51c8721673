// Arbitrary bytes as a raster job file: every page is decoded by ReadRasterPage and
// compared pixel by pixel with the plain bit-by-bit reading of the same bytes, and the
// stream must stand where that reading ends. Pages are decoded until the tail is too
// short for a page's size bytes, as the raster job does.
//
// Pages above kMaxFuzzPixels end the input: they only cost time here, since every
// branch of the decoder is reached by smaller ones (more than one band of 512 rows,
// more than one pass of columns, heights that are not a multiple of 8 and so columns
// realigned, part words and part bytes of the last word), and pages too large for
// memory are covered by the process tests. Bitmaps on huge pages (16 MiB and more)
// are the one thing left to the unit tests.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzFile.h"
#include "jobs/RasterFormat.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/Graphics.h"
#include "support/RasterReference.h"

namespace {

constexpr std::uint64_t kMaxFuzzPixels = std::uint64_t{1} << 13;

std::uint64_t PagePixels(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  const std::uint64_t width = (bytes[at] | bytes[at + 1] << 8) + 1u;
  const std::uint64_t height = (bytes[at + 2] | bytes[at + 3] << 8) + 1u;
  return width * height;
}

void ExpectSamePage(const TBitmap& page, const PixelPage& expected) {
  if (page.Width() != expected.width || page.Height() != expected.height) std::abort();
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      if (page.IsBlack(x, y) != expected.At(x, y)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFile file("raster");
  const std::vector<std::uint8_t> bytes(data, data + size);
  TFileStream stream(file.Write(data, size), fmOpenRead | fmShareDenyNone);
  std::size_t offset = 0;
  while (RasterPageFollows(stream)) {
    if (PagePixels(bytes, offset) > kMaxFuzzPixels) break;
    const std::unique_ptr<TBitmap> page = ReadRasterPage(stream);
    const PixelPage expected = DecodeReference(bytes, offset);
    ExpectSamePage(*page, expected);
    if (static_cast<std::uint64_t>(stream.Position()) != std::min<std::uint64_t>(offset, size)) std::abort();
  }
  return 0;
}
