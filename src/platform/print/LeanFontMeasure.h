// The lean font measure (FontMeasure.h): fixed-pitch faces measured through FreeType
// directly (fonts/FreeTypeFont.h), which gives for them the numbers the toolkit's own
// engine gives, without the toolkit.
//
// It answers for the characters FreeTypeFont is sure of; a text holding any other is
// measured, and such a byte's glyph learnt, by the toolkit's measure of the same font,
// made on first need (ToolkitModule::makeFontMeasure), as are the underline and
// strike-out lines. A text job in "Courier New" on an ANSI page of Latin letters thus
// never loads the toolkit.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/PrintDevice.h"
#include "platform/pdf/FontMeasure.h"

class FreeTypeFont;

class LeanFontMeasure final : public FontMeasure {
 public:
  // The lean measure of `font` at `dpi`, or nullptr when FreeTypeFont cannot promise the
  // toolkit's numbers for it (the device then asks the toolkit).
  static std::unique_ptr<LeanFontMeasure> Open(const DeviceFont& font, int dpi);
  ~LeanFontMeasure() override;

  TTextMetric Metrics() override { return metrics_; }
  int EmPixels() override { return em_pixels_; }
  FontLines Lines() override;
  std::optional<int> ByteAdvance(unsigned char byte) override;
  int ShapedWidth(const std::string& ansi) override;
  void Learn(std::string_view ansi) override;
  const PdfWriter::ByteGlyphs& Glyphs() const override { return glyphs_; }
  std::uint64_t GlyphsVersion() const override { return version_; }
  const std::string& FaceKey() const override;
  std::map<std::string, std::string> FaceTables() override;

 private:
  LeanFontMeasure(std::unique_ptr<FreeTypeFont> face, const DeviceFont& font, int dpi, int em_pixels);
  // The character of `byte` in the ANSI page, 0 when the page gives it none.
  static char16_t CharacterOf(unsigned char byte);
  void LearnByte(unsigned char byte);
  FontMeasure& ToolkitMeasure();

  std::unique_ptr<FreeTypeFont> face_;
  DeviceFont font_;
  int dpi_;
  int em_pixels_;
  TTextMetric metrics_;
  PdfWriter::ByteGlyphs glyphs_{};
  std::bitset<256> learnt_;
  int glyphs_page_ = 0;  // the ANSI page glyphs_ holds glyphs for
  std::uint64_t version_ = 0;
  std::unique_ptr<FontMeasure> toolkit_;  // the toolkit's measure of the same font, once needed
};
