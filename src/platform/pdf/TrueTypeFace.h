// A TrueType face as its tables, and the cut-down font file that a PDF embeds.
//
// The face is built from the tables of an installed font (the printing backend reads
// them through the font system). Nothing here draws or measures text: it reads the
// few header values a PDF font description needs and writes a font file that keeps
// only the glyphs a document used, so a one-page report does not carry the whole font.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TrueTypeFace {
 public:
  // The tables an embedded font keeps (see Subset): what the backends read of a face.
  static constexpr const char* kTables[] = {"head", "hhea", "maxp", "loca", "glyf", "hmtx", "cvt ",
                                            "fpgm", "prep", "cmap", "post", "name", "OS/2"};

  // tables: tag ("head", "glyf", ...) to the table's bytes. Throws EPrinter when a
  // table a PDF needs (head, hhea, maxp, loca, glyf, hmtx) is missing or too short.
  explicit TrueTypeFace(std::map<std::string, std::string> tables);

  // The PostScript name from the name table; the family name without blanks when the
  // table has none.
  const std::string& PostScriptName() const { return postscript_name_; }
  int UnitsPerEm() const { return units_per_em_; }
  int GlyphCount() const { return glyph_count_; }
  // Font box, ascender, descender and cap height in font units.
  int XMin() const { return x_min_; }
  int YMin() const { return y_min_; }
  int XMax() const { return x_max_; }
  int YMax() const { return y_max_; }
  int Ascender() const { return ascender_; }
  int Descender() const { return descender_; }
  int CapHeight() const { return cap_height_; }
  bool FixedPitch() const { return fixed_pitch_; }
  bool Italic() const { return italic_; }
  bool Bold() const { return bold_; }

  // A font file holding the face's tables with every glyph emptied but glyph 0, the
  // glyphs marked in `used` (indexed by glyph) and the parts of composite glyphs among
  // them. Glyph indices stay as they are.
  std::string Subset(const std::vector<bool>& used) const;

 private:
  std::vector<std::uint32_t> GlyphOffsets() const;
  void ReadNames();
  std::vector<bool> WithComponents(std::vector<bool> keep, const std::vector<std::uint32_t>& offsets) const;

  std::map<std::string, std::string> tables_;
  std::string postscript_name_;
  int units_per_em_ = 1000, glyph_count_ = 0;
  int x_min_ = 0, y_min_ = 0, x_max_ = 0, y_max_ = 0;
  int ascender_ = 0, descender_ = 0, cap_height_ = 0;
  bool long_offsets_ = false, fixed_pitch_ = false, italic_ = false, bold_ = false;
};
