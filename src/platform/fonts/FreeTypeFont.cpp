/*
 * Wraps one shared FreeTypeFace with the size this object has set: Open takes the face from
 * FreeTypeFace::Find, which keeps faces by configuration, family and style, and each metric call
 * reads the FreeTypeSize that SetPixelSize picked, giving 0 or nothing until one is set.
 */
#include "platform/fonts/FreeTypeFont.h"

#include "platform/fonts/FreeTypeFace.h"

FreeTypeFont::FreeTypeFont(std::shared_ptr<FreeTypeFace> face) : face_(std::move(face)) {}

FreeTypeFont::~FreeTypeFont() = default;

std::unique_ptr<FreeTypeFont> FreeTypeFont::Open(const std::string& family, bool bold, bool italic) {
  std::shared_ptr<FreeTypeFace> face = FreeTypeFace::Find(family, bold, italic);
  if (!face) return nullptr;
  return std::unique_ptr<FreeTypeFont>(new FreeTypeFont(std::move(face)));
}

int FreeTypeFont::EmForCell(int cell) const { return face_->EmForCell(cell); }

bool FreeTypeFont::SetPixelSize(int pixels) {
  // The same size again keeps the held size without taking the face's lock; a declined size sets
  // size_ to null, dropping any earlier size.
  if (size_ && size_->pixels == pixels) return true;
  size_ = face_->Size(pixels);
  return size_ != nullptr;
}

int FreeTypeFont::PixelSize() const { return size_ ? size_->pixels : 0; }
int FreeTypeFont::Ascent() const { return size_ ? size_->ascent : 0; }
int FreeTypeFont::Descent() const { return size_ ? size_->descent : 0; }
int FreeTypeFont::Leading() const { return size_ ? size_->leading : 0; }

std::optional<int> FreeTypeFont::Advance(char32_t ch) {
  if (!size_) return std::nullopt;
  return face_->Advance(*size_, ch);
}

std::uint16_t FreeTypeFont::GlyphIndex(char32_t ch) const { return face_->GlyphIndex(ch); }

std::string FreeTypeFont::Table(const char* tag) const { return face_->Table(tag); }

const std::string& FreeTypeFont::Key() const { return face_->Key(); }
