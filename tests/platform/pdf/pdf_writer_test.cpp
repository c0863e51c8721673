#include "platform/pdf/PdfWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "FontFile.h"
#include "support/PdfReadback.h"
#include "support/ScratchFolder.h"

using namespace pdf_test;

namespace {

class StringSink final : public PdfSink {
 public:
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

// A4 at 600 dpi with the printable area's corner 18 points in from the top left.
PdfPageSetup A4() {
  PdfPageSetup page;
  page.sheet_width = 595;
  page.sheet_height = 842;
  page.points_per_pixel = 0.12;
  page.origin_x = 18;
  page.origin_y = 18;
  return page;
}

// Glyph numbers are made up: text extraction goes by the characters the writer is
// told, and the glyphs' shapes do not matter here.
std::vector<PdfGlyph> Glyphs(const std::u32string& text, float advance = 50) {
  std::vector<PdfGlyph> glyphs;
  for (const char32_t ch : text) glyphs.push_back(PdfGlyph{static_cast<std::uint16_t>(ch % 600 + 1), ch, advance});
  return glyphs;
}

class PdfWriterTest : public ::testing::Test {
 protected:
  PdfWriterTest() : writer_(sink_, u"Test document", u"Kestrin") {
    face_ = writer_.AddFace(std::make_shared<const TrueTypeFace>(TablesOf(ReadFontFile(kMonoFont))));
  }

  // Finishes the document and stores it as a file for poppler.
  std::string Finish() {
    writer_.Finish();
    std::ofstream(folder_ / "out.pdf", std::ios::binary) << sink_.bytes;
    return Quoted(folder_ / "out.pdf");
  }

  // xMin in points of each word pdftotext finds on page 1.
  std::map<std::string, double> WordLefts(const std::string& pdf) {
    std::map<std::string, double> lefts;
    const std::string html = Shell("pdftotext -bbox -f 1 -l 1 " + pdf + " -");
    const std::regex word(R"re(<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
      lefts[(*it)[2]] = std::stod((*it)[1]);
    return lefts;
  }

  ScratchFolder folder_{"kestrin-pdf"};
  StringSink sink_;
  PdfWriter writer_;
  int face_ = 0;
};

TEST_F(PdfWriterTest, TextReadsBackPageByPage) {
  writer_.BeginPage(A4());
  writer_.Text(face_, 83, 0, 100, Glyphs(U"Grüße aus Köln"));
  writer_.Text(face_, 83, 0, 194, Glyphs(U"(parens) and \\ back\rslash"));
  writer_.EndPage();
  writer_.BeginPage(A4());
  writer_.Text(face_, 83, 0, 100, Glyphs(U"second page"));
  writer_.EndPage();
  const std::string pdf = Finish();

  EXPECT_NE(Shell("pdfinfo " + pdf).find("Pages:           2"), std::string::npos);
  EXPECT_NE(Shell("pdfinfo " + pdf).find("Title:           Test document"), std::string::npos);
  const std::string first = Shell("pdftotext -f 1 -l 1 " + pdf + " -");
  EXPECT_NE(first.find("Grüße aus Köln"), std::string::npos) << first;
  EXPECT_NE(first.find("(parens) and \\ back"), std::string::npos) << first;
  EXPECT_NE(Shell("pdftotext -f 2 -l 2 " + pdf + " -").find("second page"), std::string::npos);
  const std::string fonts = Shell("pdffonts " + pdf);
  EXPECT_NE(fonts.find("+LiberationMono"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("yes yes yes"), std::string::npos) << "embedded, cut down, with a map back to text";
}

TEST_F(PdfWriterTest, GlyphsStandWhereTheirAdvancesPutThem) {
  writer_.BeginPage(A4());
  // "AA B": the second A is drawn 80 pixels wide, wider than A's first use declared.
  std::vector<PdfGlyph> wide = Glyphs(U"AA B");
  wide[1].advance = 80;
  writer_.Text(face_, 83, 100, 300, wide);
  // "C? D": the face lacks the second glyph; its advance still counts.
  std::vector<PdfGlyph> missing = Glyphs(U"C? D");
  missing[1].index = 0;
  writer_.Text(face_, 83, 100, 500, missing);
  writer_.Text(face_, 83, 1000, 300, Glyphs(U"E"));  // on the first line again, further right
  writer_.EndPage();
  const auto lefts = WordLefts(Finish());

  const auto at = [](int pixels) { return 18 + pixels * 0.12; };
  ASSERT_TRUE(lefts.count("B") && lefts.count("D") && lefts.count("E")) << ::testing::PrintToString(lefts);
  EXPECT_NEAR(lefts.at("AA"), at(100), 0.2);
  EXPECT_NEAR(lefts.at("B"), at(100 + 50 + 80 + 50), 0.2);
  EXPECT_NEAR(lefts.at("C"), at(100), 0.2);
  EXPECT_NEAR(lefts.at("D"), at(100 + 150), 0.2);
  EXPECT_NEAR(lefts.at("E"), at(1000), 0.2);
}

// A run longer than the blocks the writer gathers codes in, with bytes to escape on
// both sides of a block's end, reads back whole; its last glyph, drawn wider than its
// code declares, ends it, and the next run starts where all the advances put it.
TEST_F(PdfWriterTest, ALongRunReadsBackWholeAndMovesThePenOverIt) {
  std::u32string run;
  while (run.size() < 600) run += U"ab(c)\\d";
  std::vector<PdfGlyph> glyphs = Glyphs(run + U" end", 5);
  glyphs[run.size() - 1].advance = 7;
  glyphs[run.size()].advance = 100;  // the blank: "end" is a word of its own
  writer_.BeginPage(A4());
  writer_.Text(face_, 83, 0, 100, glyphs);
  writer_.EndPage();
  const std::string pdf = Finish();
  std::string expected;
  for (const char32_t ch : run) expected += static_cast<char>(ch);
  const std::string read = Shell("pdftotext -raw " + pdf + " -");
  EXPECT_NE(read.find(expected + " end"), std::string::npos) << read;
  EXPECT_NEAR(WordLefts(pdf).at("end"), 18 + (5.0 * static_cast<double>(run.size() - 1) + 7 + 100) * 0.12, 0.2);
}

TEST_F(PdfWriterTest, MoreGlyphsThanOneByteCodesAllReadBack) {
  std::u32string text;
  for (char32_t ch = 0x400; ch < 0x400 + 300; ++ch) text += ch;  // 300 distinct glyphs
  writer_.BeginPage(A4());
  for (std::size_t line = 0; line < text.size(); line += 50)
    writer_.Text(face_, 83, 0, 100 + 100 * static_cast<float>(line / 50), Glyphs(text.substr(line, 50)));
  writer_.EndPage();
  const std::string pdf = Finish();

  std::string expected;
  for (std::size_t line = 0; line < text.size(); line += 50) {
    for (const char32_t ch : text.substr(line, 50)) {
      expected += static_cast<char>(0xC0 | ch >> 6);
      expected += static_cast<char>(0x80 | (ch & 0x3F));
    }
    expected += '\n';
  }
  const std::string read = Shell("pdftotext " + pdf + " -");
  EXPECT_EQ(read.substr(0, expected.size()), expected);
  std::istringstream fonts(Shell("pdffonts " + pdf));
  std::string row;
  int font_rows = 0;
  while (std::getline(fonts, row)) font_rows += row.find("LiberationMono") != std::string::npos;
  EXPECT_EQ(font_rows, 2) << "256 codes per font, so a second font carries the rest";
}

TEST_F(PdfWriterTest, ImageIsOneBitGreyStretchedOverItsRectangle) {
  // Two pixels: black, white (a clear bit is black).
  const std::uint8_t row[] = {0x40};
  writer_.BeginPage(A4());
  writer_.Image(600, 600, 1200, 900, 2, 1, [&](int) { return row; });
  writer_.EndPage();
  const std::string pdf = Finish();

  const std::string list = Shell("pdfimages -list " + pdf);
  EXPECT_TRUE(std::regex_search(list, std::regex(R"(image\s+2\s+1\s+gray\s+1\s+1)"))) << list;
  // The rectangle is 90..162 x 90..126 points; its left half black, its right half white.
  const GrayPage page = RenderGray(folder_ / "out.pdf", 72);
  ASSERT_GT(page.width, 0);
  EXPECT_LT(page.At(100, 108), 64);
  EXPECT_GT(page.At(150, 108), 192);
  EXPECT_GT(page.At(100, 140), 192) << "nothing below the rectangle";
}

TEST_F(PdfWriterTest, CrossReferencesPointAtTheirObjects) {
  writer_.BeginPage(A4());
  writer_.Text(face_, 83, 0, 100, Glyphs(U"x"));
  writer_.Line(0, 0, 100, 100, 2);
  writer_.EndPage();
  Finish();
  const std::string& file = sink_.bytes;

  const std::size_t start = std::stoul(file.substr(file.rfind("startxref\n") + 10));
  ASSERT_EQ(file.compare(start, 5, "xref\n"), 0);
  std::istringstream table(file.substr(start + 5));
  int first = 0, count = 0;
  table >> first >> count;
  ASSERT_GT(count, 10);
  std::string offset, generation, kind;
  table >> offset >> generation >> kind;  // the free list head
  for (int id = 1; id < count; ++id) {
    table >> offset >> generation >> kind;
    ASSERT_EQ(kind, "n");
    const std::string head = std::to_string(id) + " 0 obj";
    EXPECT_EQ(file.compare(std::stoul(offset), head.size(), head), 0) << "object " << id;
  }
  EXPECT_EQ(file.substr(file.size() - 6), "%%EOF\n");
}

}  // namespace

namespace {

// Text of bytes through a byte table makes the same document as the same glyphs given
// as lists: the same codes, runs and pen positions, also where the face lacks a
// byte's glyph, where a byte is drawn with another advance than its glyph's code
// declares, where more glyphs are used than one resource holds, and across a change of
// table.
TEST(PdfWriterByteTextTest, DrawsAsTheGlyphListDoes) {
  StringSink by_list, by_bytes;
  PdfWriter list(by_list, u"Test document", u"Kestrin"), bytes(by_bytes, u"Test document", u"Kestrin");
  const auto face = std::make_shared<const TrueTypeFace>(TablesOf(ReadFontFile(kMonoFont)));
  const int list_face = list.AddFace(face), bytes_face = bytes.AddFace(face);
  PdfWriter::ByteGlyphs first{}, second{};
  for (int b = 0; b < 256; ++b) {
    first[b] = PdfGlyph{static_cast<std::uint16_t>(b + 1), static_cast<char32_t>(b), 50};
    second[b] = PdfGlyph{static_cast<std::uint16_t>(b + 400), static_cast<char32_t>(0x400 + b), 50};
  }
  first['~'].index = 0;                               // the face lacks it
  first['#'] = PdfGlyph{first['+'].index, U'#', 60};  // '+''s glyph, wider
  std::string every_byte;
  for (int b = 1; b < 256; ++b) every_byte += static_cast<char>(b);
  std::string long_run;
  while (long_run.size() < 700) long_run += "ab(c)\\d";
  struct Draw {
    const PdfWriter::ByteGlyphs* table;
    std::uint64_t number;
    std::string text;
  };
  const Draw draws[] = {
      {&first, 1, "Hello (world) and \\ back\rslash"},
      {&first, 1, "a+b#c~d ~~e#"},
      {&first, 1, long_run},
      {&first, 1, every_byte},
      {&second, 2, every_byte},
      {&second, 2, "line two"},
      {&first, 3, "#+#+ again"},
  };
  for (PdfWriter* writer : {&list, &bytes}) writer->BeginPage(A4());
  float baseline = 100;
  for (const Draw& draw : draws) {
    std::vector<PdfGlyph> glyphs;
    for (const char c : draw.text) glyphs.push_back((*draw.table)[static_cast<unsigned char>(c)]);
    list.Text(list_face, 83, 10, baseline, glyphs);
    bytes.Text(bytes_face, 83, 10, baseline, draw.text, *draw.table, draw.number);
    baseline += 94;
  }
  for (PdfWriter* writer : {&list, &bytes}) {
    writer->EndPage();
    writer->Finish();
  }
  const std::regex date(R"(/CreationDate \([^)]*\))");
  EXPECT_EQ(std::regex_replace(by_bytes.bytes, date, ""), std::regex_replace(by_list.bytes, date, ""));
}

}  // namespace
