/*
 * Collects the glyphs each text run draws into one-byte font resources and writes them as PDF
 * fonts. Size() turns a face and an em size into a size number. CodesOf() and SizeCodes::Of() hand
 * each glyph a code through Assign(), which opens resources with NewFont() and marks the glyph as
 * used in its face. Finish() must come last: WriteFace() writes each subset face and gives it the
 * name and descriptor that WriteFont() then refers to. All resources share one code map from
 * Encoding().
 */
#include "platform/pdf/PdfFontSet.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/pdf/PdfSyntax.h"

namespace {

constexpr int kStreamLevel = 6;
const char kIdentitySystem[] = "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

// Six capital letters that mark a face as cut down, different for different cuts.
std::string SubsetTag(const std::vector<bool>& used, int face) {
  // The hash starts from the face number and mixes in the index of every used glyph. Two cuts of
  // one face with different glyphs therefore get different tags.
  std::uint32_t hash = 2166136261u ^ static_cast<std::uint32_t>(face);
  for (std::size_t g = 0; g < used.size(); ++g) {
    if (used[g]) hash = (hash ^ static_cast<std::uint32_t>(g)) * 16777619u;
  }
  std::string tag;
  // Reads off six base-26 digits, lowest first, each as a capital letter.
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag + "+";
}

// The page resources' name of the font numbered `number` from 1: F1, F2, ...
std::string ResourceName(std::size_t number) {
  std::string name = "F";
  name += std::to_string(number);
  return name;
}

// Keeps only the last two characters of what AppendHex16 writes, which gives a one-byte code.
void AppendHex8(std::string& out, unsigned value) {
  std::string four;
  AppendHex16(four, value);
  out += four.substr(2);
}

// The code map from the characters of a string back to Unicode, which text
// extraction and search use.
std::string ToUnicodeMap(const std::array<bool, 256>& taken, const std::array<char32_t, 256>& character) {
  std::vector<std::string> entries;
  for (unsigned code = 0; code < 256; ++code) {
    const char32_t ch = character[code];
    // Codes that are not taken, that have no character, or whose character lies past Unicode are
    // left out, so text extraction skips them.
    if (!taken[code] || ch == 0 || ch > 0x10FFFF) continue;
    std::string entry = "<";
    AppendHex8(entry, code);
    entry += "> <";
    // Characters above the Basic Multilingual Plane become a UTF-16 surrogate pair. For example,
    // U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
    if (ch >= 0x10000) {
      AppendHex16(entry, 0xD800 + ((ch - 0x10000) >> 10));
      AppendHex16(entry, 0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
      AppendHex16(entry, static_cast<unsigned>(ch));
    }
    entries.push_back(entry + ">\n");
  }
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  // Entries go out in blocks of at most 100, the most one beginbfchar block may hold in CMap
  // syntax.
  for (std::size_t i = 0; i < entries.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    cmap += std::to_string(n) + " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) cmap += entries[k];
    cmap += "endbfchar\n";
  }
  return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

int PdfFontSet::AddFace(std::shared_ptr<const TrueTypeFace> face) {
  Face entry;
  // One flag per glyph of the face, all clear. Assign() sets them, and WriteFace() cuts the face
  // down to them.
  entry.used.assign(static_cast<std::size_t>(face->GlyphCount()), false);
  entry.face = std::move(face);
  faces_.push_back(std::move(entry));
  return static_cast<int>(faces_.size()) - 1;
}

int PdfFontSet::Size(int face, float em_pixels) {
  if (face < 0 || face >= static_cast<int>(faces_.size())) throw EPrinter("Text in a font the document lacks");
  // try_emplace: a size already known, as nearly every run's is, allocates nothing.
  const auto [entry, added] = size_index_.try_emplace(std::make_pair(face, em_pixels), static_cast<int>(sizes_.size()));
  if (added) {
    Sized sized;
    sized.number = static_cast<int>(sizes_.size());
    sized.face = face;
    sized.em_pixels = em_pixels;
    // Every glyph of the face starts with no code (entry -1). Of() treats this as "assign on first
    // use".
    sized.code_of_glyph.assign(faces_[static_cast<std::size_t>(face)].used.size(), GlyphCode{});
    sizes_.push_back(std::move(sized));
  }
  return entry->second;
}

float PdfFontSet::EmPixels(int font) const {
  return sizes_[static_cast<std::size_t>(fonts_[static_cast<std::size_t>(font)].size)].em_pixels;
}

int PdfFontSet::NewFont(int size) {
  Font font;
  font.size = size;
  // The object number is fixed now, so pages can name the resource before Finish() writes it.
  font.id = objects_.Reserve();
  font.name = ResourceName(fonts_.size() + 1);
  fonts_.push_back(font);
  return static_cast<int>(fonts_.size()) - 1;
}

// Gives the glyph a code in the size's newest resource, or in a new one when that is full.
PdfFontSet::GlyphCode PdfFontSet::Assign(Sized& sized, const PdfGlyph& glyph) {
  // A size fills only its newest resource. A resource is never reopened once a later one exists,
  // and at 256 codes the size gets a new one.
  if (sized.last_font < 0 || fonts_[static_cast<std::size_t>(sized.last_font)].codes == 256)
    sized.last_font = NewFont(sized.number);
  Font& font = fonts_[static_cast<std::size_t>(sized.last_font)];
  // For example, in a fresh resource the glyph of 'A' takes code 65. A second glyph that also
  // shows 'A' finds 65 taken and takes the lowest free code, 0 if that is still free.
  unsigned code = glyph.character < 256 && !font.taken[glyph.character] ? static_cast<unsigned>(glyph.character) : 0;
  while (font.taken[code]) ++code;  // a free code exists: fewer than 256 are taken
  font.taken[code] = true;
  font.glyph[code] = glyph.index;
  font.advance[code] = glyph.advance;
  font.character[code] = glyph.character;
  ++font.codes;
  faces_[static_cast<std::size_t>(sized.face)].used[glyph.index] = true;
  // Resource 3, code 65 is stored as 3 << 8 | 65 = 833. Later calls to Of() for this glyph in this
  // size read it back without calling Assign() again.
  return sized.code_of_glyph[glyph.index] = GlyphCode{sized.last_font << 8 | static_cast<int>(code), glyph.advance};
}

void PdfFontSet::Finish() {
  for (std::size_t f = 0; f < faces_.size(); ++f) {
    Face& face = faces_[f];
    // A face no glyph was drawn from is not embedded at all.
    if (std::find(face.used.begin(), face.used.end(), true) != face.used.end()) WriteFace(face, static_cast<int>(f));
  }
  // Runs after every face is written, because WriteFont() reads the name and descriptor number
  // that WriteFace() sets.
  for (const Font& font : fonts_) WriteFont(font);
}

void PdfFontSet::WriteFace(Face& face, int number) {
  const TrueTypeFace& tt = *face.face;
  const std::string file = tt.Subset(face.used);
  const int file_id = objects_.Reserve();
  face.descriptor = objects_.Reserve();
  face.name = SubsetTag(face.used, number) + tt.PostScriptName();
  // /Length1 is the size of the subset before compression.
  objects_.Stream(file_id, file, kStreamLevel, " /Length1 " + std::to_string(file.size()));
  // Converts font units to the thousandths of an em that PDF font metrics use. For example, 2048
  // units per em gives a scale of about 0.488.
  const double scale = 1000.0 / tt.UnitsPerEm();
  // Flag 32 marks the face as nonsymbolic, 1 as fixed-pitch and 64 as italic. The italic angle and
  // stem width below follow only from the italic and bold tests.
  const int flags = 32 | (tt.FixedPitch() ? 1 : 0) | (tt.Italic() ? 64 : 0);  // nonsymbolic
  objects_.Object(face.descriptor,
                  "<< /Type /FontDescriptor /FontName /" + face.name + " /Flags " + std::to_string(flags) +
                      " /FontBBox [" + Number(tt.XMin() * scale) + ' ' + Number(tt.YMin() * scale) + ' ' +
                      Number(tt.XMax() * scale) + ' ' + Number(tt.YMax() * scale) + "] /ItalicAngle " +
                      (tt.Italic() ? "-12" : "0") + " /Ascent " + Number(tt.Ascender() * scale) + " /Descent " +
                      Number(tt.Descender() * scale) + " /CapHeight " + Number(tt.CapHeight() * scale) +
                      " /StemV " + (tt.Bold() ? "120" : "80") + " /FontFile2 " + std::to_string(file_id) + " 0 R >>");
}

void PdfFontSet::WriteFont(const Font& font) {
  const Sized& sized = sizes_[static_cast<std::size_t>(font.size)];
  const Face& face = faces_[static_cast<std::size_t>(sized.face)];
  const int descendant = objects_.Reserve(), glyph_map = objects_.Reserve(), to_unicode = objects_.Reserve();
  // Code c maps to glyph bytes 2c and 2c+1, high byte first. Untaken codes keep glyph 0 and, with
  // /DW 0, width 0.
  std::string widths, glyphs(512, '\0');
  for (unsigned code = 0; code < 256; ++code) {
    if (!font.taken[code]) continue;
    widths += std::to_string(code) + " [";
    // Widths are in thousandths of the em. For example, an advance of 7.5 pixels at 15 pixels per
    // em is declared as 500.
    AppendNumber(widths, font.advance[code] / sized.em_pixels * 1000.0);
    widths += "] ";
    glyphs[2 * code] = static_cast<char>(font.glyph[code] >> 8);
    glyphs[2 * code + 1] = static_cast<char>(font.glyph[code] & 0xFF);
  }
  objects_.Stream(glyph_map, glyphs, kStreamLevel);
  objects_.Object(descendant, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + face.name + " /CIDSystemInfo " +
                                  kIdentitySystem + " /FontDescriptor " + std::to_string(face.descriptor) +
                                  " 0 R /CIDToGIDMap " + std::to_string(glyph_map) + " 0 R /DW 0 /W [ " + widths +
                                  "] >>");
  objects_.Stream(to_unicode, ToUnicodeMap(font.taken, font.character), kStreamLevel);
  objects_.Object(font.id, "<< /Type /Font /Subtype /Type0 /BaseFont /" + face.name + " /Encoding " +
                               std::to_string(Encoding()) + " 0 R /DescendantFonts [" + std::to_string(descendant) +
                               " 0 R] /ToUnicode " + std::to_string(to_unicode) + " 0 R >>");
}

// Codes are one byte, and code c is CID c; each resource's glyph map takes it on.
int PdfFontSet::Encoding() {
  // Object 0 is never handed out, so 0 means the map is not yet written. It is written once, on
  // first use, and shared by every resource.
  if (encoding_ == 0) {
    encoding_ = objects_.Reserve();
    objects_.Stream(encoding_,
                    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo " +
                        std::string(kIdentitySystem) +
                        " def\n/CMapName /Kestrin-OneByte def\n/CMapType 1 def\n"
                        "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
                        "1 begincidrange\n<00> <FF> 0\nendcidrange\n"
                        "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n",
                    kStreamLevel,
                    std::string(" /Type /CMap /CMapName /Kestrin-OneByte /CIDSystemInfo ") + kIdentitySystem);
  }
  return encoding_;
}
