// The toolkit's measure of a font (FontMeasure.h): Qt's font engine with full hinting
// at the device's resolution, its shaping for whole texts, the glyphs of its raw font.
// Any font and any text; the printer device falls back to it wherever the lean measure
// cannot promise the same numbers.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/pdf/FontMeasure.h"
#include "platform/qt/PdfFonts.h"

// The em size whose unhinted cell (ascent + descent) is `cell` pixels, as a font
// mapper scales a font to a cell height, by Qt's metrics of `font`.
int QtEmForCell(QFont font, int cell);

class QtFontMeasure final : public FontMeasure {
 public:
  // The font as the device realises it (DeviceFont's height rules) at `dpi`.
  QtFontMeasure(const DeviceFont& font, int dpi);
  ~QtFontMeasure() override;

  TTextMetric Metrics() override;
  int EmPixels() override { return font_.pixelSize(); }
  FontLines Lines() override;
  std::optional<int> ByteAdvance(unsigned char byte) override;
  int ShapedWidth(const std::string& ansi) override;
  void Learn(std::string_view ansi) override;
  const PdfWriter::ByteGlyphs& Glyphs() const override { return glyphs_->ByteGlyphs(); }
  std::uint64_t GlyphsVersion() const override { return glyphs_->Version(); }
  const std::string& FaceKey() const override { return face_key_; }
  std::map<std::string, std::string> FaceTables() override;

 private:
  void MeasureBytes();

  QFont font_;
  QImage surface_;  // gives the metrics the printer's resolution
  std::unique_ptr<QFontMetrics> metrics_;
  std::unique_ptr<GlyphMap> glyphs_;
  std::string face_key_;
  // Byte advances where texts measure as the sum of their bytes; worked out on the
  // first question.
  std::optional<std::array<std::optional<int>, 256>> byte_advances_;
};
