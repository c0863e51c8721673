/*
 * Checks TrueTypeFace against the installed LiberationMono tables, using the FontFile readers as
 * an independent view of the same bytes. It checks the header values a font description needs, and
 * that a subset keeps glyph numbering, glyph 0, the used glyphs and their components. It also
 * checks that a subset is a well-formed file and that missing tables or a short loca make
 * construction throw EPrinter.
 */
#include "platform/pdf/TrueTypeFace.h"

#include <gtest/gtest.h>

#include "FontFile.h"
#include "platform/Exceptions.h"

using namespace pdf_test;

namespace {

class TrueTypeFaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tables_ = TablesOf(ReadFontFile(kMonoFont));
    ASSERT_TRUE(tables_.count("glyf")) << "install fonts-liberation";
    offsets_ = GlyphOffsets(tables_);
  }

  bool Composite(unsigned glyph) const {
    // A glyph is composite when it has bytes and its first signed 16-bit field, the contour count,
    // is negative; its first component index sits after the 10-byte header and 2-byte flags, at
    // offset 12.
    return offsets_[glyph + 1] > offsets_[glyph] && (U16(tables_.at("glyf"), offsets_[glyph]) & 0x8000) != 0;
  }

  // The first glyph of a composite glyph.
  unsigned FirstComponent(unsigned glyph) const { return U16(tables_.at("glyf"), offsets_[glyph] + 12); }

  std::map<std::string, std::string> tables_;
  std::vector<std::uint32_t> offsets_;
};

TEST_F(TrueTypeFaceTest, ReadsTheHeaderValuesAPdfFontDescriptionNeeds) {
  const TrueTypeFace face(tables_);
  EXPECT_EQ(face.PostScriptName(), "LiberationMono");
  EXPECT_EQ(face.UnitsPerEm(), 2048);
  EXPECT_TRUE(face.FixedPitch());
  EXPECT_FALSE(face.Italic());
  EXPECT_GT(face.Ascender(), 0);
  EXPECT_LT(face.Descender(), 0);
  // loca has one entry more than there are glyphs, the last one closing the final glyph's range.
  EXPECT_EQ(face.GlyphCount() + 1, static_cast<int>(offsets_.size()));
}

TEST_F(TrueTypeFaceTest, SubsetKeepsGlyphZeroTheUsedGlyphsAndTheirComponentsOnly) {
  const TrueTypeFace face(tables_);
  unsigned composite = 0;
  for (unsigned g = 1; g + 1 < offsets_.size() && composite == 0; ++g)
    if (Composite(g)) composite = g;
  ASSERT_NE(composite, 0u) << "the font has accented letters built from parts";
  const unsigned component = FirstComponent(composite);
  unsigned simple = 0;  // a glyph with an outline that is neither
  for (unsigned g = 1; simple == 0; ++g)
    if (g != composite && g != component && offsets_[g + 1] > offsets_[g] && !Composite(g)) simple = g;

  std::vector<bool> used(static_cast<std::size_t>(face.GlyphCount()), false);
  used[composite] = true;
  const std::string file = face.Subset(used);
  const auto cut = TablesOf(file);
  const auto cut_offsets = GlyphOffsets(cut);
  auto length = [&](unsigned g) { return cut_offsets[g + 1] - cut_offsets[g]; };
  // Unused glyphs stay as empty ranges rather than being removed, so the offset count matches the
  // full font.
  ASSERT_EQ(cut_offsets.size(), offsets_.size()) << "glyph numbers stay as they are";
  EXPECT_GT(length(0), 0u);
  EXPECT_EQ(length(composite), offsets_[composite + 1] - offsets_[composite]);
  EXPECT_GT(length(component), 0u);
  EXPECT_EQ(length(simple), 0u);
  EXPECT_LT(file.size(), ReadFontFile(kMonoFont).size() / 4);
}

TEST_F(TrueTypeFaceTest, SubsetIsAWellFormedFontFile) {
  const std::string file = TrueTypeFace(tables_).Subset({});
  // Every table starts on a whole word inside the file, and the file sums to the
  // constant its head table is adjusted for.
  const unsigned count = U16(file, 4);
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
    EXPECT_EQ(U32(file, record + 8) % 4, 0u);
    EXPECT_LE(U32(file, record + 8) + U32(file, record + 12), file.size());
  }
  std::uint32_t sum = 0;
  // Big-endian words are summed with wraparound at 2^32; the check below also makes sure no
  // trailing partial word was skipped.
  for (std::size_t i = 0; i + 4 <= file.size(); i += 4) sum += U32(file, i);
  EXPECT_EQ(file.size() % 4, 0u);
  EXPECT_EQ(sum, 0xB1B0AFBAu);
}

TEST_F(TrueTypeFaceTest, RefusesAFaceWithoutTheTablesAPdfNeeds) {
  for (const char* missing : {"head", "glyf", "loca", "hmtx"}) {
    auto tables = tables_;
    tables.erase(missing);
    EXPECT_THROW(TrueTypeFace{tables}, EPrinter) << missing;
  }
  auto short_loca = tables_;
  // Eight bytes cover only a few offsets, far fewer than the glyph count needs.
  short_loca["loca"].resize(8);
  EXPECT_THROW(TrueTypeFace{short_loca}, EPrinter);
}

}  // namespace
