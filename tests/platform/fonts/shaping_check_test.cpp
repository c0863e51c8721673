// The layout-table check says "may change" wherever a default feature could touch a
// text of the given glyphs, and only there. Tables are built here byte by byte: one
// script, one feature, one lookup of one subtable.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fonts/ShapingCheck.h"

namespace {

class Bytes {
 public:
  Bytes& U16(unsigned value) {
    data_ += static_cast<char>(value >> 8 & 0xFF);
    data_ += static_cast<char>(value & 0xFF);
    return *this;
  }
  Bytes& Tag(const char* tag) {
    data_.append(tag, 4);
    return *this;
  }
  Bytes& Add(const std::string& bytes) {
    data_ += bytes;
    return *this;
  }
  std::size_t Size() const { return data_.size(); }
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
};

std::string Coverage(std::vector<unsigned> glyphs) {
  Bytes coverage;
  coverage.U16(1).U16(static_cast<unsigned>(glyphs.size()));
  for (unsigned glyph : glyphs) coverage.U16(glyph);
  return coverage.Data();
}

// A GSUB or GPOS table: script `script` whose default language system has feature
// `feature`, which names one lookup of `type` with one subtable.
std::string LayoutTable(const char* script, const char* feature, unsigned type, const std::string& subtable) {
  Bytes table;
  table.U16(1).U16(0).U16(10).U16(30).U16(44);
  // Scripts (10): one record; the script's default language system names feature 0.
  table.U16(1).Tag(script).U16(8);
  table.U16(4).U16(0);
  table.U16(0).U16(0xFFFF).U16(1).U16(0);
  // Features (30): one record naming lookup 0.
  table.U16(1).Tag(feature).U16(8);
  table.U16(0).U16(1).U16(0);
  // Lookups (44): one lookup, one subtable right after it.
  table.U16(1).U16(4);
  table.U16(type).U16(0).U16(1).U16(8);
  return table.Add(subtable).Data();
}

// A subtable that lists its glyphs in a coverage at offset 2 (single and pair
// positioning, single substitution, mark attachment: the first coverage).
std::string Covering(std::vector<unsigned> glyphs) { return Bytes().U16(1).U16(4).Add(Coverage(glyphs)).Data(); }

// Ligature substitution of first + second.
std::string Ligature(unsigned first, unsigned second) {
  return Bytes().U16(1).U16(8).U16(1).U16(14).Add(Coverage({first})).U16(1).U16(4).U16(99).U16(2).U16(second).Data();
}

// A chained rule (format 3): input `input`, then `lookahead`.
std::string ChainedCoverages(unsigned input, unsigned lookahead) {
  return Bytes()
      .U16(3)
      .U16(0)
      .U16(1)
      .U16(14)
      .U16(1)
      .U16(20)
      .U16(0)
      .Add(Coverage({input}))
      .Add(Coverage({lookahead}))
      .Data();
}

// A chained rule by classes (format 2): `first`, then any glyph of class 1, which
// only `lookahead` has.
std::string ChainedClasses(unsigned first, unsigned lookahead) {
  return Bytes()
      .U16(2)
      .U16(14)
      .U16(0)
      .U16(20)
      .U16(28)
      .U16(1)
      .U16(36)
      .Add(Coverage({first}))
      .U16(1)
      .U16(first)
      .U16(1)
      .U16(0)  // input classes: the first glyph is class 0
      .U16(1)
      .U16(lookahead)
      .U16(1)
      .U16(1)  // lookahead classes
      .U16(1)
      .U16(4)  // one rule
      .U16(0)
      .U16(1)
      .U16(1)
      .U16(1)
      .U16(0)  // no backtrack, the input, lookahead class 1, no lookups
      .Data();
}

std::string GlyphClasses(unsigned first, std::vector<unsigned> classes) {
  Bytes gdef;
  gdef.U16(1).U16(0).U16(12).U16(0).U16(0).U16(0);
  gdef.U16(1).U16(first).U16(static_cast<unsigned>(classes.size()));
  for (unsigned c : classes) gdef.U16(c);
  return gdef.Data();
}

LayoutTables Substitution(const std::string& gsub) { return {"", gsub, "", false}; }
LayoutTables Positioning(const std::string& gpos) { return {"", "", gpos, false}; }

TEST(ShapingCheck, FindsWhatCouldChangeTheText) {
  struct Case {
    const char* what;
    LayoutTables tables;
    std::vector<std::uint16_t> glyphs;
    bool may_change;
  };
  const Case cases[] = {
      {"no layout tables", {}, {5, 6}, false},
      {"a kern table", {"", "", "", true}, {5, 6}, true},
      {"pair kerning of a glyph in the text", Positioning(LayoutTable("latn", "kern", 2, Covering({6}))), {5, 6}, true},
      {"pair kerning of other glyphs", Positioning(LayoutTable("latn", "kern", 2, Covering({7, 8}))), {5, 6}, false},
      {"no Latin or default script: every feature counts",
       Positioning(LayoutTable("cyrl", "kern", 2, Covering({6}))),
       {5, 6},
       true},
      {"kerning for the default script", Positioning(LayoutTable("DFLT", "kern", 2, Covering({6}))), {5, 6}, true},
      {"a single adjustment", Positioning(LayoutTable("latn", "mark", 1, Covering({5}))), {5}, true},
      {"marks attached, no mark in the text",
       Positioning(LayoutTable("latn", "mark", 4, Covering({9}))),
       {5, 6},
       false},
      {"a glyph of the text attached as a mark",
       Positioning(LayoutTable("latn", "mark", 4, Covering({5}))),
       {5, 6},
       true},
      {"a ligature of two glyphs of the text",
       Substitution(LayoutTable("latn", "liga", 4, Ligature(5, 6))),
       {5, 6},
       true},
      {"a ligature needing another glyph", Substitution(LayoutTable("latn", "liga", 4, Ligature(5, 9))), {5, 6}, false},
      {"a ligature only on request", Substitution(LayoutTable("latn", "dlig", 4, Ligature(5, 6))), {5, 6}, false},
      {"a stylistic set", Substitution(LayoutTable("latn", "ss03", 1, Covering({5}))), {5, 6}, false},
      {"a single substitution", Substitution(LayoutTable("latn", "locl", 1, Covering({6}))), {5, 6}, true},
      {"a chained rule the text can meet",
       Substitution(LayoutTable("latn", "ccmp", 6, ChainedCoverages(5, 6))),
       {5, 6},
       true},
      {"a chained rule needing a mark",
       Substitution(LayoutTable("latn", "ccmp", 6, ChainedCoverages(5, 9))),
       {5, 6},
       false},
      {"a rule by classes the text can meet",
       Substitution(LayoutTable("latn", "ccmp", 6, ChainedClasses(5, 6))),
       {5, 6},
       true},
      {"a rule by classes needing a mark",
       Substitution(LayoutTable("latn", "ccmp", 6, ChainedClasses(5, 9))),
       {5, 6},
       false},
      {"a glyph of the text classed as a mark", {GlyphClasses(4, {1, 3, 1}), "", "", false}, {5, 6}, true},
      {"base glyphs only", {GlyphClasses(4, {1, 1, 1}), "", "", false}, {5, 6}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShapingMayChange(c.tables, c.glyphs), c.may_change) << c.what;
}

// A table cut short, or pointing past its end, cannot be read: it may change anything.
TEST(ShapingCheck, TakesAnUnreadableTableToChangeTheText) {
  const std::string whole = LayoutTable("latn", "kern", 2, Covering({7, 8}));
  ASSERT_FALSE(ShapingMayChange(Positioning(whole), {5, 6}));
  for (std::size_t length : {std::size_t{3}, std::size_t{12}, std::size_t{40}, whole.size() - 1})
    EXPECT_TRUE(ShapingMayChange(Positioning(whole.substr(0, length)), {5, 6})) << length;
  std::string bad_lookup = whole;
  bad_lookup[43] = 9;  // the feature names lookup 9 of 1
  EXPECT_TRUE(ShapingMayChange(Positioning(bad_lookup), {5, 6}));
}

}  // namespace
