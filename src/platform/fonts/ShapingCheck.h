// Whether shaping a text could make its width differ from the sum of its characters'
// advances.
//
// Qt measures a string by shaping it with HarfBuzz, which applies the font's layout
// tables: a 'kern' table, GSUB substitutions (ligatures) and GPOS positioning (pair
// kerning) under the features it turns on by default, and zeroes the advances of
// glyphs that GDEF calls marks. A font whose tables can do none of this to a given set
// of glyphs measures any text made of them as the sum of their advances. The check
// reads the tables, never shapes, and says "may change" whenever it is not sure: a
// table it cannot read, a lookup kind it does not follow, a rule that could fire.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LayoutTables {
  std::string gdef, gsub, gpos;
  bool has_kern = false;  // a legacy 'kern' table
};

// glyphs: sorted, without repeats. True when shaping a text of only these glyphs could
// change a glyph or an advance.
bool ShapingMayChange(const LayoutTables& tables, const std::vector<std::uint16_t>& glyphs);
