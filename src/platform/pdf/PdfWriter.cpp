#include "platform/pdf/PdfWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

#include "platform/Exceptions.h"
#include "platform/pdf/Deflate.h"

namespace {

// Page drawings compress far better than they are big; a fast level keeps a long
// report's time in the drawing, not in zlib. Images keep zlib's default, which makes
// them noticeably smaller.
constexpr int kContentLevel = 1;
constexpr int kImageLevel = 6;

// Objects whose numbers are fixed: written first (catalog, information) or last (the
// page tree, once every page is known).
constexpr int kCatalog = 1, kPageTree = 2, kInformation = 3;

// A number as PDF writes it: whole numbers plain, others with at most four decimals.
void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) value = 0;
  char text[48];
  const double rounded = std::round(value);
  std::to_chars_result end{};
  if (std::fabs(value - rounded) < 5e-5 && std::fabs(rounded) < 1e15) {
    end = std::to_chars(text, text + sizeof text, static_cast<long long>(rounded));
  } else {
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    while (end.ptr[-1] == '0') --end.ptr;
    if (end.ptr[-1] == '.') --end.ptr;
  }
  out.append(text, end.ptr);
}

std::string Number(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

void AppendHex16(std::string& out, unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[value >> shift & 0xF];
}

// A text string for the document information: UTF-16 big-endian with its byte order
// mark, written in hex so that no byte needs escaping.
std::string TextString(const std::u16string& text) {
  std::string out = "<FEFF";
  for (const char16_t unit : text) AppendHex16(out, unit);
  return out + ">";
}

// Two bytes per glyph in a literal string; the bytes that a literal string cannot hold
// as they are get a backslash.
void AppendGlyph(std::string& out, std::uint16_t index) {
  for (const unsigned char byte : {static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index & 0xFF)}) {
    if (byte == '(' || byte == ')' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\r') {
      out += "\\r";
    } else {
      out += static_cast<char>(byte);
    }
  }
}

std::string UtcDate() {
  const std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);
  if (!utc) return "";
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", utc);
  return text;
}

// Six capital letters that mark a font as cut down, different for different cuts.
std::string SubsetTag(const std::vector<bool>& used, int face) {
  std::uint32_t hash = 2166136261u ^ static_cast<std::uint32_t>(face);
  for (std::size_t g = 0; g < used.size(); ++g) {
    if (used[g]) hash = (hash ^ static_cast<std::uint32_t>(g)) * 16777619u;
  }
  std::string tag;
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag + "+";
}

}  // namespace

class PdfWriter::Impl {
 public:
  Impl(PdfSink& sink) : sink_(sink) {}
  ~Impl() = default;

  // ---- the file ----

  void Emit(std::string_view bytes) {
    written_ += bytes.size();
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferBytes) Flush();
  }

  void Flush() {
    if (!buffer_.empty()) sink_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

  int Reserve() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size()) - 1;
  }

  void BeginObject(int id) {
    offsets_[static_cast<std::size_t>(id)] = written_;
    Emit(std::to_string(id) + " 0 obj\n");
  }

  void Object(int id, const std::string& body) {
    BeginObject(id);
    Emit(body);
    Emit("\nendobj\n");
  }

  // A compressed stream object; `extra` adds entries to its dictionary.
  void Stream(int id, std::string_view data, int level, const std::string& extra = "") {
    const std::string packed = Deflate(data, level);
    BeginObject(id);
    Emit("<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode" + extra + " >>\nstream\n");
    Emit(packed);
    Emit("\nendstream\nendobj\n");
  }

  void Start(const std::u16string& title, const std::u16string& creator) {
    offsets_.assign(kInformation + 1, 0);
    Emit("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    Object(kCatalog, "<< /Type /Catalog /Pages " + std::to_string(kPageTree) + " 0 R >>");
    const std::string date = UtcDate();
    Object(kInformation, "<< /Title " + TextString(title) + " /Creator " + TextString(creator) + " /Producer " +
                             TextString(creator) + (date.empty() ? "" : " /CreationDate (" + date + ")") + " >>");
  }

  // ---- fonts ----

  struct Face {
    std::shared_ptr<const TrueTypeFace> face;
    std::vector<bool> used;
    int descriptor = 0, file = 0;
  };

  // One face at one size: a font resource of its own, since the advances it was
  // drawn with are the widths it declares.
  struct Font {
    int face = 0;
    int id = 0;
    std::string name;
    std::vector<float> widths;       // per glyph, in thousandths of an em; < 0 unused
    std::vector<char32_t> characters;  // per glyph
  };

  int AddFace(std::shared_ptr<const TrueTypeFace> face) {
    Face entry;
    entry.used.assign(static_cast<std::size_t>(face->GlyphCount()), false);
    entry.face = std::move(face);
    faces_.push_back(std::move(entry));
    return static_cast<int>(faces_.size()) - 1;
  }

  Font& FontFor(int face, float em_pixels) {
    if (face < 0 || face >= static_cast<int>(faces_.size())) throw EPrinter("Text in a font the document lacks");
    const auto key = std::make_pair(face, em_pixels);
    auto found = font_index_.find(key);
    if (found == font_index_.end()) {
      Font font;
      font.face = face;
      font.id = Reserve();
      font.name = "F" + std::to_string(fonts_.size() + 1);
      const std::size_t glyphs = static_cast<std::size_t>(faces_[static_cast<std::size_t>(face)].face->GlyphCount());
      font.widths.assign(glyphs, -1.0f);
      font.characters.assign(glyphs, 0);
      fonts_.push_back(std::move(font));
      found = font_index_.emplace(key, fonts_.size() - 1).first;
    }
    page_fonts_.insert(found->second);
    return fonts_[found->second];
  }

  // ---- pages ----

  void BeginPage(const PdfPageSetup& setup) {
    setup_ = setup;
    content_.clear();
    page_fonts_.clear();
    page_images_.clear();
    const double s = setup.points_per_pixel;
    content_ += "q ";
    AppendNumber(content_, s);
    content_ += " 0 0 ";
    AppendNumber(content_, -s);
    content_ += ' ';
    AppendNumber(content_, setup.origin_x);
    content_ += ' ';
    AppendNumber(content_, setup.sheet_height - setup.origin_y);
    content_ += " cm\n";
    in_page_ = true;
  }

  void RequirePage() const {
    if (!in_page_) throw EPrinter("Drawing outside a page");
  }

  void Text(int face, float em_pixels, float x, float baseline, const std::vector<PdfGlyph>& glyphs) {
    RequirePage();
    if (glyphs.empty() || !(em_pixels > 0)) return;
    Font& font = FontFor(face, em_pixels);
    Face& owner = faces_[static_cast<std::size_t>(face)];
    // Glyphs go out in runs placed by the font's widths; a glyph the face lacks (index
    // 0), or one drawn with another advance than before, starts a new run.
    std::size_t i = 0;
    float pen = x;
    while (i < glyphs.size()) {
      while (i < glyphs.size() && !Usable(font, glyphs[i], em_pixels)) pen += glyphs[i++].advance;
      if (i == glyphs.size()) break;
      content_ += "BT /" + font.name + ' ';
      AppendNumber(content_, em_pixels);
      content_ += " Tf 1 0 0 -1 ";
      AppendNumber(content_, pen);
      content_ += ' ';
      AppendNumber(content_, baseline);
      content_ += " Tm (";
      while (i < glyphs.size() && Usable(font, glyphs[i], em_pixels)) {
        const PdfGlyph& glyph = glyphs[i++];
        owner.used[glyph.index] = true;
        AppendGlyph(content_, glyph.index);
        pen += glyph.advance;
      }
      content_ += ") Tj ET\n";
    }
  }

  // True when the glyph can join a run: the face has it, and its advance is the width
  // its font declares (the first use of a glyph declares it).
  static bool Usable(Font& font, const PdfGlyph& glyph, float em_pixels) {
    if (glyph.index == 0 || glyph.index >= font.widths.size()) return false;
    const float width = glyph.advance / em_pixels * 1000.0f;
    float& declared = font.widths[glyph.index];
    if (declared < 0) {
      declared = width;
      font.characters[glyph.index] = glyph.character;
    }
    return std::fabs(declared - width) < 1e-3f;
  }

  void FillWhite(int left, int top, int width, int height) {
    RequirePage();
    content_ += "1 g ";
    AppendRect(left, top, width, height);
    content_ += " re f 0 g\n";
  }

  void AppendRect(double left, double top, double width, double height) {
    AppendNumber(content_, left);
    content_ += ' ';
    AppendNumber(content_, top);
    content_ += ' ';
    AppendNumber(content_, width);
    content_ += ' ';
    AppendNumber(content_, height);
  }

  void Line(int x1, int y1, int x2, int y2, int width) {
    RequirePage();
    AppendNumber(content_, std::max(0, width));
    content_ += " w 1 J 1 j ";
    AppendNumber(content_, x1);
    content_ += ' ';
    AppendNumber(content_, y1);
    content_ += " m ";
    AppendNumber(content_, x2);
    content_ += ' ';
    AppendNumber(content_, y2);
    content_ += " l S\n";
  }

  void Image(int left, int top, int right, int bottom, int width, int height, const ImageRow& row) {
    RequirePage();
    if (width <= 0 || height <= 0) return;
    const int id = Reserve(), length = Reserve();
    BeginObject(id);
    Emit("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
         " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode /Length " + std::to_string(length) +
         " 0 R >>\nstream\n");
    const std::uint64_t start = written_;
    {
      DeflateStream pixels(kImageLevel, [this](const char* data, std::size_t size) { Emit({data, size}); });
      const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
      for (int y = 0; y < height; ++y) pixels.Write(row(y), row_bytes);
      pixels.Finish();
    }
    const std::uint64_t size = written_ - start;
    Emit("\nendstream\nendobj\n");
    Object(length, std::to_string(size));
    page_images_.push_back(id);
    content_ += "q ";
    AppendRect(right - left, 0, 0, top - bottom);
    content_ += ' ';
    AppendNumber(content_, left);
    content_ += ' ';
    AppendNumber(content_, bottom);
    content_ += " cm /Im" + std::to_string(id) + " Do Q\n";
  }

  void EndPage() {
    RequirePage();
    content_ += "Q\n";
    const int contents = Reserve(), page = Reserve();
    Stream(contents, content_, kContentLevel);
    std::string resources = "<< /ProcSet [/PDF /Text /ImageB]";
    if (!page_fonts_.empty()) {
      resources += " /Font <<";
      for (const std::size_t f : page_fonts_) resources += " /" + fonts_[f].name + ' ' + std::to_string(fonts_[f].id) + " 0 R";
      resources += " >>";
    }
    if (!page_images_.empty()) {
      resources += " /XObject <<";
      for (const int image : page_images_) resources += " /Im" + std::to_string(image) + ' ' + std::to_string(image) + " 0 R";
      resources += " >>";
    }
    resources += " >>";
    Object(page, "<< /Type /Page /Parent " + std::to_string(kPageTree) + " 0 R /MediaBox [0 0 " +
                     Number(setup_.sheet_width) + ' ' + Number(setup_.sheet_height) + "] /Resources " + resources +
                     " /Contents " + std::to_string(contents) + " 0 R >>");
    pages_.push_back(page);
    content_.clear();
    content_.shrink_to_fit();
    in_page_ = false;
  }

  // ---- the end ----

  void Finish() {
    if (in_page_) EndPage();
    WriteFaces();
    for (const Font& font : fonts_) WriteFont(font);
    std::string kids;
    for (const int page : pages_) kids += std::to_string(page) + " 0 R ";
    Object(kPageTree, "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages_.size()) + " >>");
    WriteCrossReferences();
    Flush();
  }

  void WriteFaces() {
    for (std::size_t f = 0; f < faces_.size(); ++f) {
      Face& face = faces_[f];
      if (std::none_of(face.used.begin(), face.used.end(), [](bool used) { return used; })) continue;
      const TrueTypeFace& tt = *face.face;
      const std::string file = tt.Subset(face.used);
      face.file = Reserve();
      face.descriptor = Reserve();
      Stream(face.file, file, kImageLevel, " /Length1 " + std::to_string(file.size()));
      const double scale = 1000.0 / tt.UnitsPerEm();
      const int flags = 32 | (tt.FixedPitch() ? 1 : 0) | (tt.Italic() ? 64 : 0);
      std::string name = SubsetTag(face.used, static_cast<int>(f)) + tt.PostScriptName();
      face_names_[f] = name;
      Object(face.descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
                                  " /FontBBox [" + Number(tt.XMin() * scale) + ' ' + Number(tt.YMin() * scale) +
                                  ' ' + Number(tt.XMax() * scale) + ' ' + Number(tt.YMax() * scale) +
                                  "] /ItalicAngle " + (tt.Italic() ? "-12" : "0") + " /Ascent " +
                                  Number(tt.Ascender() * scale) + " /Descent " + Number(tt.Descender() * scale) +
                                  " /CapHeight " + Number(tt.CapHeight() * scale) + " /StemV " +
                                  (tt.Bold() ? "120" : "80") + " /FontFile2 " + std::to_string(face.file) + " 0 R >>");
    }
  }

  void WriteFont(const Font& font) {
    const Face& face = faces_[static_cast<std::size_t>(font.face)];
    const std::string& name = face_names_[static_cast<std::size_t>(font.face)];
    const int descendant = Reserve(), to_unicode = Reserve();
    std::string widths;
    for (std::size_t g = 0; g < font.widths.size(); ++g) {
      if (font.widths[g] < 0) continue;
      widths += std::to_string(g) + " [";
      AppendNumber(widths, font.widths[g]);
      widths += "] ";
    }
    Object(descendant, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                           std::to_string(face.descriptor) + " 0 R /CIDToGIDMap /Identity /W [ " + widths + "] >>");
    Stream(to_unicode, ToUnicode(font), kContentLevel);
    Object(font.id, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                        " /Encoding /Identity-H /DescendantFonts [" + std::to_string(descendant) +
                        " 0 R] /ToUnicode " + std::to_string(to_unicode) + " 0 R >>");
  }

  // The map from glyphs back to characters that text extraction and search use.
  static std::string ToUnicode(const Font& font) {
    std::vector<std::string> entries;
    for (std::size_t g = 0; g < font.characters.size(); ++g) {
      const char32_t ch = font.characters[g];
      if (font.widths[g] < 0 || ch == 0 || ch > 0x10FFFF) continue;
      std::string entry = "<";
      AppendHex16(entry, static_cast<unsigned>(g));
      entry += "> <";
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
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t i = 0; i < entries.size(); i += 100) {
      const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
      cmap += std::to_string(n) + " beginbfchar\n";
      for (std::size_t k = i; k < i + n; ++k) cmap += entries[k];
      cmap += "endbfchar\n";
    }
    return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  }

  void WriteCrossReferences() {
    const std::uint64_t start = written_;
    std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t id = 1; id < offsets_.size(); ++id) {
      std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[id]));
      table += entry;
      if (table.size() >= kBufferBytes) {
        Emit(table);
        table.clear();
      }
    }
    Emit(table);
    Emit("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(kCatalog) +
         " 0 R /Info " + std::to_string(kInformation) + " 0 R >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n");
  }

 private:
  static constexpr std::size_t kBufferBytes = 256 * 1024;

  PdfSink& sink_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  std::vector<std::uint64_t> offsets_{0};  // by object number; 0 is the free head

  std::vector<Face> faces_;
  std::map<std::size_t, std::string> face_names_;
  std::vector<Font> fonts_;
  std::map<std::pair<int, float>, std::size_t> font_index_;

  PdfPageSetup setup_;
  bool in_page_ = false;
  std::string content_;
  std::set<std::size_t> page_fonts_;
  std::vector<int> page_images_;
  std::vector<int> pages_;
};

PdfWriter::PdfWriter(PdfSink& sink, const std::u16string& title, const std::u16string& creator)
    : impl_(std::make_unique<Impl>(sink)) {
  impl_->Start(title, creator);
}

PdfWriter::~PdfWriter() = default;

int PdfWriter::AddFace(std::shared_ptr<const TrueTypeFace> face) { return impl_->AddFace(std::move(face)); }
void PdfWriter::BeginPage(const PdfPageSetup& setup) { impl_->BeginPage(setup); }

void PdfWriter::Text(int face, float em_pixels, float x, float baseline, const std::vector<PdfGlyph>& glyphs) {
  impl_->Text(face, em_pixels, x, baseline, glyphs);
}

void PdfWriter::FillWhite(int left, int top, int width, int height) { impl_->FillWhite(left, top, width, height); }
void PdfWriter::Line(int x1, int y1, int x2, int y2, int width) { impl_->Line(x1, y1, x2, y2, width); }

void PdfWriter::Image(int left, int top, int right, int bottom, int width, int height, const ImageRow& row) {
  impl_->Image(left, top, right, bottom, width, height, row);
}

void PdfWriter::EndPage() { impl_->EndPage(); }
void PdfWriter::Finish() { impl_->Finish(); }
