/*
 * Measures a fixed-pitch font through a FreeType face sized to the device's em, and learns each
 * ANSI byte's glyph from the face where it knows the character's advance, from the toolkit's
 * measure otherwise. The toolkit measure is made only on first need (Lines, ShapedWidth, or a byte
 * the face cannot answer) and is then kept. Learn forgets all learnt glyphs and bumps the glyphs
 * version whenever the ANSI code page changes, so a caller holding glyphs from the old page can
 * tell.
 */
#include "platform/print/LeanFontMeasure.h"

#include <algorithm>

#include "platform/BackendModule.h"
#include "platform/CodePages.h"
#include "platform/Graphics.h"
#include "platform/fonts/FreeTypeFont.h"
#include "platform/pdf/TrueTypeFace.h"

std::unique_ptr<LeanFontMeasure> LeanFontMeasure::Open(const DeviceFont& font, int dpi) {
  std::unique_ptr<FreeTypeFont> face = FreeTypeFont::Open(font.name, font.style & fsBold, font.style & fsItalic);
  if (!face) return nullptr;
  // The em in pixels comes from DeviceFontEmPixels, which is handed the face's conversion from a
  // cell height to an em.
  const int em_pixels = DeviceFontEmPixels(font, dpi, [&](int cell) { return face->EmForCell(cell); });
  if (!face->SetPixelSize(em_pixels)) return nullptr;
  return std::unique_ptr<LeanFontMeasure>(new LeanFontMeasure(std::move(face), font, dpi, em_pixels));
}

LeanFontMeasure::LeanFontMeasure(std::unique_ptr<FreeTypeFont> face, const DeviceFont& font, int dpi, int em_pixels)
    : face_(std::move(face)), font_(font), dpi_(dpi), em_pixels_(em_pixels) {
  metrics_.tmAscent = face_->Ascent();
  metrics_.tmDescent = face_->Descent();
  metrics_.tmHeight = metrics_.tmAscent + metrics_.tmDescent;
  metrics_.tmExternalLeading = std::max(0, face_->Leading());
}

LeanFontMeasure::~LeanFontMeasure() = default;

FontMeasure& LeanFontMeasure::ToolkitMeasure() {
  if (!toolkit_) toolkit_ = Toolkit().makeFontMeasure(font_, dpi_);
  return *toolkit_;
}

FontLines LeanFontMeasure::Lines() { return ToolkitMeasure().Lines(); }

char16_t LeanFontMeasure::CharacterOf(unsigned char byte) {
  const std::u16string character = AnsiToUnicode(std::string(1, static_cast<char>(byte)));
  // A byte that maps to no single UTF-16 unit yields 0, which ByteAdvance and LearnByte treat as
  // unknown.
  return character.size() == 1 ? character[0] : char16_t{0};
}

std::optional<int> LeanFontMeasure::ByteAdvance(unsigned char byte) {
  const char16_t character = CharacterOf(byte);
  if (character == 0) return std::nullopt;
  return face_->Advance(character);
}

int LeanFontMeasure::ShapedWidth(const std::string& ansi) { return ToolkitMeasure().ShapedWidth(ansi); }

void LeanFontMeasure::Learn(std::string_view ansi) {
  // A change of ANSI page makes every learnt glyph stale, so all are forgotten and the version
  // moves on.
  if (glyphs_page_ != AnsiCodePage()) {
    glyphs_page_ = AnsiCodePage();
    learnt_.reset();
    ++version_;
  }
  for (const char c : ansi)
    if (!learnt_[static_cast<unsigned char>(c)]) LearnByte(static_cast<unsigned char>(c));
}

// A byte's glyph is the face's own where the face knows its character's advance; the
// toolkit's otherwise, so that it is drawn as the toolkit measured it.
void LeanFontMeasure::LearnByte(unsigned char byte) {
  learnt_[byte] = true;
  const char16_t character = CharacterOf(byte);
  const std::optional<int> advance = character ? face_->Advance(character) : std::nullopt;
  if (!advance) {
    FontMeasure& toolkit = ToolkitMeasure();
    const char text = static_cast<char>(byte);
    // The toolkit learns just this byte and its glyph is copied, so glyphs_ mixes both sources
    // byte by byte.
    toolkit.Learn(std::string_view(&text, 1));
    glyphs_[byte] = toolkit.Glyphs()[byte];
    return;
  }
  PdfGlyph& glyph = glyphs_[byte];
  glyph.character = character;
  glyph.advance = static_cast<float>(*advance);
  glyph.index = face_->GlyphIndex(character);
}

const std::string& LeanFontMeasure::FaceKey() const { return face_->Key(); }

std::map<std::string, std::string> LeanFontMeasure::FaceTables() {
  std::map<std::string, std::string> tables;
  for (const char* tag : TrueTypeFace::kTables)
    if (std::string table = face_->Table(tag); !table.empty()) tables[tag] = std::move(table);
  return tables;
}
