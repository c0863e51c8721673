// One face at one size, measured as Qt's FreeType engine measures it with full hinting,
// without Qt: fontconfig finds the face, FreeType measures it.
//
// The printing backend uses it where Qt would otherwise be loaded only to measure text.
// For the faces and characters it accepts, its numbers are exactly those of QFont with
// PreferFullHinting and a pixel size, measured through QFontMetrics (ascent, descent,
// leading, the advance of a character) and QRawFont (glyph indices, tables), so output
// made with either is the same. Where it cannot promise that, it declines (nullptr,
// false, nothing) and the caller measures through Qt:
//   - a face that is not a scalable TrueType (glyf) face with a Unicode character map
//     and no embedded bitmaps, or not fixed pitch (fontconfig's spacing, which is Qt's
//     QFontInfo::fixedPitch);
//   - a face Qt's font database could pick differently (FontMatch.h): a style the
//     family lacks (Qt would synthesize it), several foundries or names for one style,
//     a family Qt would not take for Latin text;
//   - a face whose layout tables could make a text measure other than the sum of its
//     characters (kerning, ligatures, marks; see ShapingCheck.h);
//   - a size fontconfig wants drawn without anti-aliasing (Qt hints those for
//     monochrome);
//   - a character outside printable Latin-1 and Windows-1252's other printable
//     characters (Qt measures others in a fallback font at some sizes), or one the face
//     lacks, or a control, format character or mark (Qt shapes those).
// It takes Qt to draw anti-aliased, as Qt does unless fontconfig says otherwise (seen,
// above) or, on an X11 desktop of GNOME, Unity or XFCE, the X resources do (not seen).
//
// Opening the same family and style again, at any size already used, is a table look-up:
// faces, their sizes and advances are kept for the process (fontconfig's current
// configuration is part of the key). Separate objects may be used on separate threads
// at once: the faces they share are used under a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class FreeTypeFace;
struct FreeTypeSize;

class FreeTypeFont {
 public:
  ~FreeTypeFont();
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;

  // The face fontconfig's current configuration matches for family, bold and italic, or
  // nullptr when this engine cannot promise Qt's numbers for it (above). Throws nothing:
  // a missing font is matched to another, as Qt does.
  static std::unique_ptr<FreeTypeFont> Open(const std::string& family, bool bold, bool italic);

  // The em size in pixels whose unhinted cell (ascent + descent) is `cell` pixels, as
  // Qt computes it at a design size of 1000 pixels without hinting.
  int EmForCell(int cell) const;

  // Sets the em size in whole pixels. False, leaving the size unset, when Qt's numbers
  // at that size could differ (above) or pixels < 1.
  bool SetPixelSize(int pixels);
  int PixelSize() const;

  // QFontMetrics' ascent, descent and leading at the size set (0 before one is).
  int Ascent() const;
  int Descent() const;
  int Leading() const;

  // QFontMetrics::horizontalAdvance(QChar) of the character at the size set, or nothing
  // when the engine is not sure of it (above) or no size is set.
  std::optional<int> Advance(char32_t ch);

  // The face's glyph for the character as QRawFont::glyphIndexesForChars gives it (a
  // missing no-break space or tab is the space's glyph); 0 when there is none.
  std::uint16_t GlyphIndex(char32_t ch) const;

  // The face's table `tag` ("head", "glyf", ...) as bytes; empty when absent.
  std::string Table(const char* tag) const;

  // Names the face (file and index): the same for every size of one face.
  const std::string& Key() const;

 private:
  explicit FreeTypeFont(std::shared_ptr<FreeTypeFace> face);

  std::shared_ptr<FreeTypeFace> face_;
  std::shared_ptr<FreeTypeSize> size_;  // null before a size is set
};
