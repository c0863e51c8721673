// Writes one PDF document, page after page, straight to a byte sink: the output of
// "Print to PDF" and the document sent to a CUPS queue.
//
// It draws only what a printer device draws: text runs in embedded TrueType faces,
// straight lines, white fills and one-bit images. Coordinates are device pixels with
// the origin at the top-left corner of the printable area and y growing downwards,
// as on the printer canvas; the page set-up says how pixels map to the sheet.
//
// Memory stays flat whatever the page count: pages' drawings are kept until about
// 64 KiB of them have ended, then compressed on a worker thread while the next pages are
// drawn (and written when the next batch is handed over); images are compressed into
// the sink as they are drawn. What must wait for the end (the rest of the drawings, the
// fonts, cut down to the glyphs used, and the page tree) is written by Finish().
//
// Order of calls: BeginPage, drawing, EndPage, as often as there are pages, then
// Finish. Faces are added at any time before the first text that uses them. Write
// failures are the sink's to report: the writer never reads back what it wrote.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf/OneBitImage.h"
#include "platform/pdf/PdfFontSet.h"
#include "platform/pdf/PdfObjects.h"
#include "platform/pdf/TrueTypeFace.h"

struct PdfPageSetup {
  double sheet_width = 0, sheet_height = 0;  // points
  double points_per_pixel = 0.12;            // 72 / resolution
  double origin_x = 0, origin_y = 0;         // printable area's corner, points from the sheet's top left
};

class PdfWriter {
 public:
  // Writes the file header and the document information.
  PdfWriter(PdfSink& sink, const std::u16string& title, const std::u16string& creator);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // Makes a face available for text; returns its number for Text().
  int AddFace(std::shared_ptr<const TrueTypeFace> face);

  void BeginPage(const PdfPageSetup& setup);
  // A run of glyphs of face `face` at `em_pixels` pixels per em, the first glyph's
  // origin at (x, baseline); each glyph is placed at the sum of the advances before it.
  void Text(int face, float em_pixels, float x, float baseline, const std::vector<PdfGlyph>& glyphs);
  // The glyph each byte of a text of one byte a character is drawn with.
  using ByteGlyphs = std::array<PdfGlyph, 256>;
  // The same drawing as Text() with the glyphs of `bytes`, without a list of glyphs
  // per text: each byte's code is worked out on its first use and kept while `table`
  // stays the same number, which promises that every byte used before has the same
  // glyph in `glyphs`.
  void Text(int face, float em_pixels, float x, float baseline, std::string_view bytes, const ByteGlyphs& glyphs,
            std::uint64_t table);
  void FillWhite(int left, int top, int width, int height);
  // A straight black line with round ends and joins; width 0 is the thinnest line the
  // output device can draw.
  void Line(int x1, int y1, int x2, int y2, int width);
  // A one-bit image of width x height pixels (row 0 at the top) stretched over the
  // rectangle; row(y) gives row y as OneBitImage.h says, which also tells how it is
  // packed.
  void Image(int left, int top, int right, int bottom, int width, int height, const ImageRows& row);
  void EndPage();

  // Writes the fonts, the page tree and the cross-reference table: the document is
  // then complete.
  void Finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

