// Fonts, pens and one-bit bitmaps of the class library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/system/HugePages.h"

// Font styles, combined as bits.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

constexpr int DEFAULT_CHARSET = 1;

// A font description. As in the class library, the font keeps its height in pixels
// (negative: the character height without internal leading) together with the pixels
// per inch that relate it to the size in points. Every change fires OnChange.
class TFont {
 public:
  TFont();

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);

  // Size in points: -Height * 72 / PixelsPerInch, rounded.
  int Size() const;
  // Sets Height to -(points * PixelsPerInch / 72), rounded.
  void SetSize(int points);

  int Height() const { return height_; }
  void SetHeight(int height);

  int PixelsPerInch() const { return pixels_per_inch_; }
  // Changes only the resolution; Height stays, so the size in points changes.
  void SetPixelsPerInch(int ppi);

  int Charset() const { return charset_; }
  void SetCharset(int charset);

  unsigned Style() const { return style_; }
  void SetStyle(unsigned style);

  // Takes over every attribute of source, the resolution included; fires OnChange once.
  void Assign(const TFont& source);

  bool operator==(const TFont& other) const;

  std::function<void()> OnChange;

 private:
  void Changed();

  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  int pixels_per_inch_ = 96;
  int charset_ = DEFAULT_CHARSET;
  unsigned style_ = 0;
};

class TPen {
 public:
  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width; }

 private:
  int width_ = 1;
};

enum TPixelFormat { pfDevice, pf1bit };

// A one-bit bitmap held as packed rows ("scan lines"), top row first. Within a row the
// leftmost pixel is the most significant bit of the first byte. As in a monochrome
// device-independent bitmap with the palette {black, white}, a clear bit is a black
// pixel and a set bit a white one. Rows are padded to whole 32-bit words.
class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  TPixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat format) { format_ = format; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changing a dimension reallocates the pixels, all white. Raises EOutOfMemory when
  // the pixels cannot be had.
  void SetWidth(int width);
  void SetHeight(int height);
  void SetSize(int width, int height);
  // As SetSize, but the new pixels are left undefined: only for a caller that writes
  // every byte of every scan line (padding included) before the bitmap is used.
  void SetSizeUndefined(int width, int height);

  std::size_t BytesPerLine() const { return bytes_per_line_; }
  std::uint8_t* ScanLine(int y) { return pixels_.get() + static_cast<std::size_t>(y) * bytes_per_line_; }
  const std::uint8_t* ScanLine(int y) const {
    return pixels_.get() + static_cast<std::size_t>(y) * bytes_per_line_;
  }

  bool IsBlack(int x, int y) const;
  void SetBlack(int x, int y, bool black);

 private:
  void Resize(int width, int height, bool white);
  void Allocate(bool white);

  TPixelFormat format_ = pfDevice;
  int width_ = 0;
  int height_ = 0;
  std::size_t bytes_per_line_ = 0;
  LargeBlock<std::uint8_t> pixels_;  // large ones on huge pages
};
