// The fonts of one PDF document.
//
// Text is written in one-byte codes. A font resource is one face at one size with up
// to 256 codes; a code stands for one glyph drawn with one advance, which becomes the
// width the resource declares for it. A glyph's code is its character where that is
// below 256 and still free (so a content stream of plain text reads, and compresses,
// like the text), else the next free code; when a resource has no code left, the face
// and size get another resource.
//
// Finish() writes every face cut down to the glyphs used, and the resources over them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pdf/PdfObjects.h"
#include "platform/pdf/TrueTypeFace.h"

// One glyph of a text run: the face's glyph index, the character it shows (for text
// extraction) and its advance in device pixels.
struct PdfGlyph {
  std::uint16_t index = 0;
  char32_t character = 0;
  float advance = 0;
};

class PdfFontSet {
 public:
  explicit PdfFontSet(PdfObjects& objects) : objects_(objects) {}

  // Makes a face available; returns its number.
  int AddFace(std::shared_ptr<const TrueTypeFace> face);

  // The number of face `face` at `em_pixels` pixels per em, for CodesOf. Throws
  // EPrinter for a face never added.
  int Size(int face, float em_pixels);

  struct Code {
    int font = -1;        // the resource; -1 when the face lacks the glyph
    std::uint8_t code = 0;
    bool exact = false;   // the glyph's advance is the width its code declares
  };
  // The resource's name in a page's font dictionary, its object, its size in pixels.
  const std::string& Name(int font) const { return fonts_[static_cast<std::size_t>(font)].name; }
  int Object(int font) const { return fonts_[static_cast<std::size_t>(font)].id; }
  float EmPixels(int font) const;

  void Finish();

 private:
  struct Face {
    std::shared_ptr<const TrueTypeFace> face;
    std::vector<bool> used;
    int descriptor = 0;
    std::string name;
  };
  struct Font {
    int size = 0, id = 0;
    std::string name;
    int codes = 0;                       // codes assigned
    std::array<bool, 256> taken{};
    std::array<std::uint16_t, 256> glyph{};
    std::array<float, 256> advance{};
    std::array<char32_t, 256> character{};
  };
  // A glyph's code in a size, with the advance the code declares (kept here as well as
  // in the font, so that telling whether a glyph is drawn with it takes no second look-up).
  struct GlyphCode {
    int entry = -1;  // font << 8 | code; -1 before the glyph's first use
    float advance = 0;
  };
  struct Sized {
    int number = 0;
    int face = 0;
    float em_pixels = 0;
    std::vector<GlyphCode> code_of_glyph;
    int last_font = -1;
  };

 public:
  // The codes of glyphs in one size: Of assigns a glyph its code on its first use;
  // glyph 0 (the face's "missing" glyph) and indices past the face have none. Called
  // for every glyph drawn, so the look-up is here to be inlined, with the size's table
  // looked up once for a run of glyphs. Valid while no size is added.
  class SizeCodes {
   public:
    Code Of(const PdfGlyph& glyph) {
      if (glyph.index == 0 || glyph.index >= count_) return Code{};
      GlyphCode assigned = table_[glyph.index];
      if (assigned.entry < 0) assigned = set_->Assign(*sized_, glyph);
      return Code{assigned.entry >> 8, static_cast<std::uint8_t>(assigned.entry & 0xFF),
                  assigned.advance == glyph.advance};
    }

   private:
    friend class PdfFontSet;
    SizeCodes(PdfFontSet& set, Sized& sized)
        : set_(&set), sized_(&sized), table_(sized.code_of_glyph.data()), count_(sized.code_of_glyph.size()) {}
    PdfFontSet* set_;
    Sized* sized_;
    const GlyphCode* table_;  // Assign fills entries in place; the table never moves
    std::size_t count_;
  };
  // The codes of size `size` (a number from Size).
  SizeCodes CodesOf(int size) { return SizeCodes(*this, sizes_[static_cast<std::size_t>(size)]); }

 private:
  GlyphCode Assign(Sized& sized, const PdfGlyph& glyph);
  int NewFont(int size);
  void WriteFace(Face& face, int number);
  void WriteFont(const Font& font);
  int Encoding();

  PdfObjects& objects_;
  std::vector<Face> faces_;
  std::vector<Sized> sizes_;
  std::map<std::pair<int, float>, int> size_index_;
  std::vector<Font> fonts_;
  int encoding_ = 0;  // the one-byte code map the resources share
};
