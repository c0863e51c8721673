// What the PDF writer needs to know of a Qt font: its TrueType tables, and for every
// character the glyph and the advance the device measures it with.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRawFont>

#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf/PdfWriter.h"

// The TrueType tables of the face that draws `font`, read from the installed font file,
// for a TrueTypeFace (which throws EPrinter when they are not a TrueType font's).
std::map<std::string, std::string> TrueTypeTablesOf(const QRawFont& font);

// A name that is the same for every size of one face.
QString FaceKey(const QRawFont& font);

// Glyphs of ANSI text in one font. Advances are the device's measure of each character
// on its own, as the widths the program measures are; the first use of a character
// asks Qt, later ones are a table look-up.
class GlyphMap {
 public:
  GlyphMap(const QFont& font, const QFontMetrics& metrics);

  const QRawFont& RawFont() const { return raw_; }
  // FaceKey() of the font.
  const QString& Key() const { return key_; }
  // Makes sure that ByteGlyphs() holds the glyph of every byte in the ANSI page.
  void Learn();
  // The glyph of each byte learnt, and a number that changes whenever a glyph already
  // learnt could change (another ANSI page).
  const PdfWriter::ByteGlyphs& ByteGlyphs() const { return byte_glyph_; }
  std::uint64_t Version() const { return version_; }

 private:
  const PdfGlyph& GlyphOf(char16_t unit);
  void LearnByte(unsigned char byte);

  QRawFont raw_;
  QString key_;
  QFontMetrics metrics_;
  std::vector<PdfGlyph> glyphs_;  // by UTF-16 unit
  std::vector<bool> known_;
  PdfWriter::ByteGlyphs byte_glyph_{};
  int byte_page_ = 0;  // the ANSI page byte_glyph_ holds glyphs for, 0 before the first
  std::uint64_t version_ = 0;
};
