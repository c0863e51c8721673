// One font at one resolution as the printer device measures and draws it: its cell,
// the widths of texts, and what the PDF writer needs to draw it (the glyph of every
// byte, the face's tables).
//
// Two kinds: the toolkit's own font engine (qt/QtFontMeasure.h: any font, any text,
// with the toolkit's shaping) and the lean one (print/LeanFontMeasure.h: fixed-pitch
// faces measured through FreeType directly, the same numbers for the characters it
// knows, the toolkit's answer for any other). Texts are in the ANSI code page.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PrintDevice.h"
#include "platform/pdf/PdfWriter.h"

// Where an underline and a strike-out line go, in pixels from the baseline (down for
// the underline, up for the strike-out), and how thick they are.
struct FontLines {
  int underline_position = 0;
  int strike_out_position = 0;
  int thickness = 1;
};

// The em size in pixels (at least 1) of `font` at `dpi`, as DeviceFont's height says:
// 0 is the default size, 12 points; a negative height is the em size; a positive one
// the cell height, which em_for_cell(cell) turns into the em size of the face. Both
// measures size a font by this one rule, so both draw it alike.
template <class EmForCell>
int DeviceFontEmPixels(const DeviceFont& font, int dpi, EmForCell em_for_cell) {
  constexpr double kDefaultPoints = 12;
  if (font.height == 0) return std::max(1, static_cast<int>(std::lround(kDefaultPoints * dpi / 72.0)));
  return std::max(1, font.height < 0 ? -font.height : em_for_cell(font.height));
}

class FontMeasure {
 public:
  virtual ~FontMeasure() = default;

  virtual TTextMetric Metrics() = 0;
  // The em size in pixels that the text is drawn at.
  virtual int EmPixels() = 0;
  virtual FontLines Lines() = 0;
  // The width of `byte` where the width of every text holding it is the sum of its
  // bytes' widths (print/AdvanceTable.h); nothing where such texts are measured whole.
  virtual std::optional<int> ByteAdvance(unsigned char byte) = 0;
  // The width of `ansi` measured whole, in pixels; INT_MAX when it is wider than that.
  virtual int ShapedWidth(const std::string& ansi) = 0;

  // Makes sure that Glyphs() holds the glyph of every byte of `ansi`.
  virtual void Learn(std::string_view ansi) = 0;
  virtual const PdfWriter::ByteGlyphs& Glyphs() const = 0;
  // Changes whenever a glyph of Glyphs() learnt before may have changed (another ANSI
  // page): the device then gives the writer a new table number.
  virtual std::uint64_t GlyphsVersion() const = 0;

  // A name that is the same for every size of one face.
  virtual const std::string& FaceKey() const = 0;
  // The face's TrueType tables by tag, for the writer to embed (TrueTypeFace).
  virtual std::map<std::string, std::string> FaceTables() = 0;
};
