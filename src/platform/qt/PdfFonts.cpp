#include "platform/qt/PdfFonts.h"

#include <map>
#include <string>

#include "platform/CodePages.h"
#include "platform/pdf/TrueTypeFace.h"
#include "platform/qt/AnsiText.h"

std::map<std::string, std::string> TrueTypeTablesOf(const QRawFont& font) {
  std::map<std::string, std::string> tables;
  for (const char* tag : TrueTypeFace::kTables) {
    const QByteArray table = font.fontTable(tag);
    if (!table.isEmpty()) tables[tag] = table.toStdString();
  }
  return tables;
}

QString FaceKey(const QRawFont& font) {
  return font.familyName() + QLatin1Char('/') + font.styleName() + QLatin1Char('/') +
         QString::number(font.weight()) + QLatin1Char('/') + QString::number(static_cast<int>(font.style()));
}

GlyphMap::GlyphMap(const QFont& font, const QFontMetrics& metrics)
    : raw_(QRawFont::fromFont(font)),
      key_(FaceKey(raw_)),
      metrics_(metrics),
      glyphs_(0x10000),
      known_(0x10000, false) {}

void GlyphMap::Learn() {
  if (AnsiCodePage() == byte_page_) return;
  byte_page_ = AnsiCodePage();
  ++version_;
  for (int byte = 0; byte < 256; ++byte) LearnByte(static_cast<unsigned char>(byte));
}

// The ANSI page gives every byte one character (AnsiText.h), so a byte's glyph is
// worked out once per page (all 256 at once: asking for each byte of every text
// whether it is known cost more than the few glyphs a text never uses).
void GlyphMap::LearnByte(unsigned char byte) {
  const QString character = AnsiToQString(std::string(1, static_cast<char>(byte)));
  byte_glyph_[byte] = GlyphOf(character.isEmpty() ? char16_t{0} : character[0].unicode());
}

const PdfGlyph& GlyphMap::GlyphOf(char16_t unit) {
  PdfGlyph& glyph = glyphs_[unit];
  if (!known_[unit]) {
    known_[unit] = true;
    const QChar ch(unit);
    glyph.character = unit;
    glyph.advance = static_cast<float>(metrics_.horizontalAdvance(ch));
    // A lone surrogate has no glyph of its own.
    quint32 index = 0;
    int count = 1;
    if (!ch.isSurrogate() && raw_.glyphIndexesForChars(&ch, 1, &index, &count) && count == 1 && index <= 0xFFFF)
      glyph.index = static_cast<std::uint16_t>(index);
  }
  return glyph;
}
