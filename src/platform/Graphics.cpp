/*
 * Implements font descriptions that report every real change, and one-bit bitmaps stored as padded
 * rows. TFont converts between point size and pixel height through MulDiv at its own resolution;
 * most setters skip unchanged values. TBitmap validates a new size, recomputes the row stride, and
 * reallocates, with large blocks requested on huge pages; pixel access addresses one bit per pixel
 * within a scan line.
 */
#include "platform/Graphics.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/Exceptions.h"
#include "platform/system/HugePages.h"
#include "platform/MulDiv.h"

namespace {

// Bitmaps from this size on are put on huge pages. Smaller ones come from the ordinary
// heap, which can hand the memory of one page's bitmap on to the next without faults.
constexpr std::size_t kHugePixelBytes = std::size_t{16} << 20;

}  // namespace

TFont::TFont() = default;

void TFont::Changed() {
  if (OnChange) OnChange();
}

void TFont::SetName(const std::string& name) {
  if (name_ == name) return;
  name_ = name;
  Changed();
}

// Example: height -11 at 96 ppi: MulDiv(-11, 72, 96) rounds -8.25 to -8, so the size is 8 points.
int TFont::Size() const { return -MulDiv(height_, 72, pixels_per_inch_); }

// Example: 8 points at 96 ppi: MulDiv(8, 96, 72) rounds 10.67 to 11, giving height -11.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, pixels_per_inch_, 72)); }

void TFont::SetHeight(int height) {
  if (height_ == height) return;
  height_ = height;
  Changed();
}

// Fires no OnChange, unlike the other setters.
void TFont::SetPixelsPerInch(int ppi) { pixels_per_inch_ = ppi; }

void TFont::SetCharset(int charset) {
  if (charset_ == charset) return;
  charset_ = charset;
  Changed();
}

void TFont::SetStyle(unsigned style) {
  if (style_ == style) return;
  style_ = style;
  Changed();
}

// OnChange fires even when every attribute was already equal.
void TFont::Assign(const TFont& source) {
  name_ = source.name_;
  height_ = source.height_;
  pixels_per_inch_ = source.pixels_per_inch_;
  charset_ = source.charset_;
  style_ = source.style_;
  Changed();
}

// The resolution is compared too, so equal heights at different resolutions differ.
bool TFont::operator==(const TFont& other) const {
  return name_ == other.name_ && height_ == other.height_ && pixels_per_inch_ == other.pixels_per_inch_ &&
         charset_ == other.charset_ && style_ == other.style_;
}

void TBitmap::SetWidth(int width) { SetSize(width, height_); }
void TBitmap::SetHeight(int height) { SetSize(width_, height); }

void TBitmap::SetSize(int width, int height) { Resize(width, height, true); }
void TBitmap::SetSizeUndefined(int width, int height) { Resize(width, height, false); }

void TBitmap::Resize(int width, int height, bool white) {
  // Rejected before any field changes, so the bitmap keeps its old size.
  if (width < 0 || height < 0) throw EInvalidGraphic("Invalid image size");
  width_ = width;
  height_ = height;
  Allocate(white);
}

void TBitmap::Allocate(bool white) {
  // The old pixels are released first, so old and new blocks are never held together.
  pixels_.reset();
  // Rows round up to 32-pixel words: width 1 gives 4 bytes, width 33 gives 8.
  bytes_per_line_ = ((static_cast<std::size_t>(width_) + 31) / 32) * 4;
  const std::size_t bytes = bytes_per_line_ * static_cast<std::size_t>(height_);
  // A zero width or height leaves no pixels at all.
  if (bytes == 0) return;
  pixels_ = NewLargeBlock<std::uint8_t>(bytes, kHugePixelBytes);
  if (!pixels_) throw EOutOfMemory("Out of memory");
  // All bits set means all pixels white.
  if (white) std::memset(pixels_.get(), 0xFF, bytes);
}

bool TBitmap::IsBlack(int x, int y) const {
  // Example: x = 10 reads byte 1 with mask 0x80 >> 2 = 0x20.
  return (ScanLine(y)[x >> 3] & (0x80u >> (x & 7))) == 0;
}

void TBitmap::SetBlack(int x, int y, bool black) {
  std::uint8_t& byte = ScanLine(y)[x >> 3];
  const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
  // Clearing the bit makes the pixel black; setting it makes it white.
  if (black)
    byte = static_cast<std::uint8_t>(byte & ~mask);
  else
    byte = static_cast<std::uint8_t>(byte | mask);
}
