#include "platform/fonts/FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "platform/fonts/ShapingCheck.h"

namespace {

// Qt draws glyphs larger than this many pixels as outlines and measures them unhinted.
constexpr int kLargestHintedPixels = 64;
// Far beyond any page at any resolution; Qt's 26.6 arithmetic overflows not far above.
constexpr int kLargestPixels = 16384;
constexpr int kDesignPixels = 1000;

// One FreeType library for the process, made on first use and kept. Faces are made and
// freed under its lock; each face is used under its own.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

// Kept past the end of main: faces still held then are never freed.
std::mutex& LibraryLock() {
  static auto* const lock = new std::mutex;
  return *lock;
}

// Qt's rounding of a 26.6 value to whole pixels (QFixed::round), for either sign.
int Round26Dot6(FT_Long value) { return static_cast<int>((value + 32) >> 6); }

std::uint32_t Tag(const char* tag) { return FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]); }

std::string SfntTable(FT_Face face, std::uint32_t tag) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return {};
  std::string table(length, '\0');
  if (FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(table.data()), &length) != 0) return {};
  return table;
}

// Qt picks the Unicode map; a face with a symbol map it reads through that map as well.
bool UnicodeOnly(FT_Face face) {
  bool unicode = false;
  for (int i = 0; i < face->num_charmaps; ++i) {
    const FT_Encoding encoding = face->charmaps[i]->encoding;
    if (encoding == FT_ENCODING_MS_SYMBOL || encoding == FT_ENCODING_ADOBE_CUSTOM) return false;
    unicode = unicode || encoding == FT_ENCODING_UNICODE;
  }
  return unicode && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
}

using FaceKey = std::tuple<const void*, std::string, bool, bool>;

}  // namespace

std::shared_ptr<FreeTypeFace> FreeTypeFace::Find(const std::string& family, bool bold, bool italic) {
  // Kept for the process, never destroyed (faces are freed under LibraryLock()).
  static auto* const lock = new std::mutex;
  static auto* const found = new std::map<FaceKey, std::shared_ptr<FreeTypeFace>>;
  const std::lock_guard<std::mutex> hold(*lock);
  const FaceKey key{CurrentConfiguration(), family, bold, italic};
  const auto known = found->find(key);
  if (known != found->end()) return known->second;

  std::shared_ptr<FreeTypeFace> face;
  std::optional<MatchedFace> match = MatchFace(family, bold, italic, MeasuredCharacters());
  if (match && match->fixed_pitch && Library()) {
    FT_Face opened = nullptr;
    {
      const std::lock_guard<std::mutex> library(LibraryLock());
      if (FT_New_Face(Library(), match->file.c_str(), match->index, &opened) != 0) opened = nullptr;
    }
    if (opened) {
      face.reset(new FreeTypeFace(std::move(*match), opened));
      if (!face->Accept(bold, italic)) face.reset();
    }
  }
  return (*found)[key] = face;
}

FreeTypeFace::FreeTypeFace(MatchedFace match, FT_FaceRec_* face)
    : match_(std::move(match)), face_(face), key_(match_.file + '#' + std::to_string(match_.index)) {}

FreeTypeFace::~FreeTypeFace() {
  const std::lock_guard<std::mutex> library(LibraryLock());
  FT_Done_Face(face_);
}

bool FreeTypeFace::Accept(bool bold, bool italic) {
  FT_Face face = face_;
  // Scalable TrueType outlines only (CFF and bitmap faces measure differently in Qt),
  // without embedded bitmaps (Qt reads their line metrics from the bitmap tables).
  if (!FT_IS_SCALABLE(face) || !FT_IS_SFNT(face) || SfntTable(face, TTAG_glyf).empty() || !UnicodeOnly(face))
    return false;
  if (face->num_fixed_sizes > 0 || !SfntTable(face, TTAG_EBLC).empty() || !SfntTable(face, TTAG_CBLC).empty() ||
      !SfntTable(face, TTAG_bdat).empty())
    return false;
  // Qt thickens or slants a face that lacks the style asked for.
  if ((bold && !(face->style_flags & FT_STYLE_FLAG_BOLD)) || (italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC)))
    return false;

  std::vector<std::uint16_t> glyphs;
  for (const char32_t ch : match_.characters) {
    const FT_UInt glyph = FT_Get_Char_Index(face, ch);
    if (glyph == 0 || glyph > 0xFFFF) continue;
    glyphs_[static_cast<std::size_t>(MeasuredSlot(ch))] = static_cast<std::uint16_t>(glyph);
    glyphs.push_back(static_cast<std::uint16_t>(glyph));
  }
  std::sort(glyphs.begin(), glyphs.end());
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  const LayoutTables layout{SfntTable(face, TTAG_GDEF), SfntTable(face, TTAG_GSUB), SfntTable(face, TTAG_GPOS),
                            !SfntTable(face, TTAG_kern).empty()};
  if (ShapingMayChange(layout, glyphs)) return false;

  // The cell Qt measures without hinting at the design size.
  SetFaceSize(kDesignPixels);
  const FT_Fixed scale = face->size->metrics.y_scale;
  design_cell_ = static_cast<double>(FT_MulFix(face->ascender, scale) - FT_MulFix(face->descender, scale)) / 64.0;
  return true;
}

void FreeTypeFace::SetFaceSize(int pixels) const {
  if (face_pixels_ == pixels) return;
  // As Qt sets it: the em in 26.6 for both axes, no resolution.
  face_pixels_ = FT_Set_Char_Size(face_, FT_F26Dot6{pixels} * 64, FT_F26Dot6{pixels} * 64, 0, 0) == 0 ? pixels : 0;
}

int FreeTypeFace::EmForCell(int cell) const {
  if (design_cell_ <= 0) return cell;
  // qRound of a positive double.
  const int em = static_cast<int>(static_cast<double>(cell) * kDesignPixels / design_cell_ + 0.5);
  return std::max(1, em);
}

std::shared_ptr<FreeTypeSize> FreeTypeFace::Size(int pixels) {
  if (pixels < 1 || pixels > kLargestPixels) return nullptr;
  const std::lock_guard<std::mutex> hold(lock_);
  const auto known = sizes_.find(pixels);
  if (known != sizes_.end()) return known->second;
  return sizes_[pixels] = MakeSize(pixels);
}

std::shared_ptr<FreeTypeSize> FreeTypeFace::MakeSize(int pixels) {
  FT_Face face = face_;
  const EngineSettings settings = SettingsAt(match_, pixels);
  if (!settings.antialias) return nullptr;
  SetFaceSize(pixels);
  if (face_pixels_ != pixels) return nullptr;

  auto size = std::make_shared<FreeTypeSize>();
  size->pixels = pixels;
  // Qt's line metrics: the face's ascender, descender and line height scaled without
  // FreeType's rounding, then each rounded to whole pixels, the leading from the
  // unrounded values.
  const FT_Fixed scale = face->size->metrics.y_scale;
  const FT_Long ascender = FT_MulFix(face->ascender, scale), descender = FT_MulFix(face->descender, scale),
                height = FT_MulFix(face->height, scale);
  size->ascent = Round26Dot6(ascender);
  size->descent = Round26Dot6(-descender);
  size->leading = Round26Dot6(height - ascender + descender);
  // Qt's glyph loading for measuring with full hinting: outlines only (it draws
  // anti-aliased), hinted up to the size it caches glyph images for, unhinted above.
  size->load_flags = FT_LOAD_DEFAULT | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH | FT_LOAD_NO_BITMAP;
  if (pixels > kLargestHintedPixels)
    size->load_flags |= FT_LOAD_NO_HINTING;
  else
    size->load_flags |= FT_LOAD_TARGET_NORMAL | (settings.autohint ? FT_LOAD_FORCE_AUTOHINT : 0);
  size->advances.fill(FreeTypeSize::kUnknown);
  return size;
}

std::optional<int> FreeTypeFace::Advance(FreeTypeSize& size, char32_t ch) {
  const int slot = MeasuredSlot(ch);
  if (slot < 0 || glyphs_[static_cast<std::size_t>(slot)] == 0) return std::nullopt;
  const std::lock_guard<std::mutex> hold(lock_);
  std::int32_t& advance = size.advances[static_cast<std::size_t>(slot)];
  if (advance == FreeTypeSize::kUnknown) {
    SetFaceSize(size.pixels);
    // A glyph FreeType cannot load Qt loads again another way (without the bitmap, with
    // the auto-hinter): not measured here.
    if (face_pixels_ == size.pixels &&
        FT_Load_Glyph(face_, glyphs_[static_cast<std::size_t>(slot)], size.load_flags) == 0)
      advance = Round26Dot6(face_->glyph->advance.x);
    else
      advance = FreeTypeSize::kDeclined;
    if (advance < 0) advance = FreeTypeSize::kDeclined;
  }
  if (advance == FreeTypeSize::kDeclined) return std::nullopt;
  return advance;
}

std::uint16_t FreeTypeFace::GlyphIndex(char32_t ch) const {
  const std::lock_guard<std::mutex> hold(lock_);
  FT_UInt glyph = FT_Get_Char_Index(face_, ch);
  // Qt draws a no-break space or a tab the face lacks as a space.
  if (glyph == 0 && (ch == 0xA0 || ch == 0x09)) glyph = FT_Get_Char_Index(face_, 0x20);
  return glyph <= 0xFFFF ? static_cast<std::uint16_t>(glyph) : 0;
}

std::string FreeTypeFace::Table(const char* tag) const {
  if (std::strlen(tag) != 4) return {};
  const std::lock_guard<std::mutex> hold(lock_);
  return SfntTable(face_, Tag(tag));
}
