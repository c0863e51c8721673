#include "platform/pdf/PdfWriter.h"

#include <ctime>
#include <set>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/pdf/DeflateWorker.h"
#include "platform/pdf/OneBitImage.h"
#include "platform/pdf/PdfSyntax.h"
#include "platform/pdf/SpilledNumbers.h"

namespace {

// A page's drawing compresses well at zlib's fastest level, and a long report's time
// belongs in the drawing, not in zlib.
constexpr int kContentLevel = 1;
// Finished pages' drawings go to the compressing thread in batches of about this size:
// waking it for every page of a long report cost the drawing thread more than a
// twentieth of its time.
constexpr std::size_t kBatchBytes = std::size_t{64} << 10;

// Objects whose numbers are fixed: written first (catalog, information) or last (the
// page tree, once every page is known).
constexpr int kCatalog = 1, kPageTree = 2, kInformation = 3;

std::string UtcDate() {
  const std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);
  if (!utc) return "";
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", utc);
  return text;
}

}  // namespace

class PdfWriter::Impl {
 public:
  Impl(PdfSink& sink, const std::u16string& title, const std::u16string& creator) : objects_(sink), fonts_(objects_) {
    objects_.ReserveUpTo(kInformation);
    objects_.Object(kCatalog, "<< /Type /Catalog /Pages " + std::to_string(kPageTree) + " 0 R >>");
    const std::string date = UtcDate();
    objects_.Object(kInformation, "<< /Title " + TextString(title) + " /Creator " + TextString(creator) +
                                      " /Producer " + TextString(creator) +
                                      (date.empty() ? "" : " /CreationDate (" + date + ")") + " >>");
  }

  int AddFace(std::shared_ptr<const TrueTypeFace> face) { return fonts_.AddFace(std::move(face)); }

  // ---- pages ----

  void BeginPage(const PdfPageSetup& setup) {
    if (in_page_) throw EPrinter("A page is already open");
    setup_ = setup;
    content_.clear();
    page_fonts_.clear();
    page_images_.clear();
    // Device pixels, y downwards from the printable area's corner.
    const double s = setup.points_per_pixel;
    content_ += "q ";
    AppendNumbers({s, 0, 0, -s, setup.origin_x, setup.sheet_height - setup.origin_y});
    content_ += "cm\n";
    in_page_ = true;
  }

  void Text(int face, float em_pixels, float x, float baseline, const std::vector<PdfGlyph>& glyphs) {
    RequirePage();
    if (glyphs.empty() || !(em_pixels > 0)) return;
    PdfFontSet::SizeCodes codes = fonts_.CodesOf(fonts_.Size(face, em_pixels));
    const PdfGlyph* const glyph = glyphs.data();
    const std::size_t count = glyphs.size();
    // Glyphs go out in runs, each placed by its first glyph's position and then
    // advanced by the declared widths. A run ends at a glyph the face lacks (skipped),
    // a glyph of another resource, and after a glyph drawn with another advance than
    // its code declares.
    float pen = x;
    for (std::size_t i = 0; i < count;) {
      const PdfFontSet::Code code = codes.Of(glyph[i]);
      if (code.font < 0) {
        pen += glyph[i++].advance;
        continue;
      }
      BeginRun(code.font, pen, baseline);
      const std::size_t end = AppendRun(codes, glyph, i, count, code);
      EndRun(code.font);
      // The pen is moved over the run afterwards, and only for a run that has others
      // after it (a line is mostly one run).
      if (end == count) return;
      for (; i < end; ++i) pen += glyph[i].advance;
    }
  }

  void Text(int face, float em_pixels, float x, float baseline, std::string_view bytes,
            const PdfWriter::ByteGlyphs& glyphs, std::uint64_t table) {
    RequirePage();
    if (bytes.empty() || !(em_pixels > 0)) return;
    const int size = fonts_.Size(face, em_pixels);
    if (size != byte_codes_size_ || table != byte_codes_table_) {
      byte_codes_.fill(kUnknownByte);
      byte_codes_size_ = size;
      byte_codes_table_ = table;
    }
    PdfFontSet::SizeCodes codes = fonts_.CodesOf(size);
    const auto* const text = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t count = bytes.size();
    // Runs as Text() makes them from the bytes' glyphs.
    float pen = x;
    for (std::size_t i = 0; i < count;) {
      std::int32_t entry = ByteEntry(codes, glyphs, text[i]);
      if (entry == kLacking) {
        pen += glyphs[text[i++]].advance;
        continue;
      }
      const int font = entry >> 9;
      BeginRun(font, pen, baseline);
      const std::size_t begin = i;
      // The run goes on while the bytes are of its resource and drawn exactly; a byte
      // whose entry says otherwise (or is not known yet) is looked at closely.
      const std::int32_t* const known = byte_codes_.data();
      const std::int32_t same = font << 9 | kExact;
      char gathered[256];
      std::size_t n = 0;
      for (;;) {
        gathered[n++] = static_cast<char>(entry & 0xFF);
        ++i;
        if (n == sizeof gathered) {
          AppendStringBytes(content_, std::string_view(gathered, n));
          n = 0;
        }
        if (!(entry & kExact) || i == count) break;
        entry = known[text[i]];
        if ((entry & ~0xFF) != same) {
          entry = ByteEntry(codes, glyphs, text[i]);
          if (entry == kLacking || entry >> 9 != font) break;
        }
      }
      AppendStringBytes(content_, std::string_view(gathered, n));
      EndRun(font);
      if (i == count) return;
      for (std::size_t j = begin; j < i; ++j) pen += glyphs[text[j]].advance;
    }
  }

  void FillWhite(int left, int top, int width, int height) {
    RequirePage();
    CloseText();
    content_ += "1 g ";
    AppendNumbers({double(left), double(top), double(width), double(height)});
    content_ += "re f 0 g\n";
  }

  void Line(int x1, int y1, int x2, int y2, int width) {
    RequirePage();
    CloseText();
    AppendNumbers({double(std::max(0, width))});
    content_ += "w 1 J 1 j ";
    AppendNumbers({double(x1), double(y1)});
    content_ += "m ";
    AppendNumbers({double(x2), double(y2)});
    content_ += "l S\n";
  }

  void Image(int left, int top, int right, int bottom, int width, int height, const ImageRows& row) {
    RequirePage();
    if (width <= 0 || height <= 0) return;
    CloseText();
    const int id = objects_.Reserve();
    WriteOneBitImage(objects_, id, width, height, row);
    page_images_.push_back(id);
    // The image's unit square: its top row at `top`, its bottom row at `bottom`.
    content_ += "q ";
    AppendNumbers({double(right) - left, 0, 0, double(top) - bottom, double(left), double(bottom)});
    content_ += "cm /Im" + std::to_string(id) + " Do Q\n";
  }

  void EndPage() {
    RequirePage();
    CloseText();
    content_ += "Q\n";
    const int contents = objects_.Reserve(), page = objects_.Reserve();
    const std::size_t drawn = content_.size();
    batch_bytes_ += drawn;
    batch_.push_back(std::move(content_));
    batch_ids_.push_back(contents);
    if (batch_bytes_ >= kBatchBytes) HandOverBatch();
    objects_.Object(page, "<< /Type /Page /Parent " + std::to_string(kPageTree) + " 0 R /MediaBox [0 0 " +
                              Number(setup_.sheet_width) + ' ' + Number(setup_.sheet_height) + "] /Resources " +
                              PageResources() + " /Contents " + std::to_string(contents) + " 0 R >>");
    pages_.Add(static_cast<std::uint64_t>(page));
    content_.clear();
    content_.reserve(drawn);  // the next page's drawing is likely as long
    in_page_ = false;
  }

  void Finish() {
    if (in_page_) EndPage();
    HandOverBatch();
    WritePackedBatch();
    fonts_.Finish();
    // The page tree in pieces: a long report's list of pages would otherwise be held
    // whole, several times over, as its document ends.
    objects_.BeginObject(kPageTree);
    objects_.Emit("<< /Type /Pages /Kids [ ");
    std::string kid;
    pages_.ForEach([&](std::uint64_t page) {
      kid.assign(std::to_string(page)).append(" 0 R ");
      objects_.Emit(kid);
    });
    objects_.Emit("] /Count " + std::to_string(pages_.Size()) + " >>");
    objects_.EndObject();
    objects_.Finish(kCatalog, kInformation);
  }

 private:
  // Writes the batch the worker has been compressing, then hands it the batch of pages
  // ended since.
  void HandOverBatch() {
    WritePackedBatch();
    if (batch_.empty()) return;
    deflater_.Start(std::move(batch_), kContentLevel);
    packing_ids_ = std::move(batch_ids_);
    batch_.clear();
    batch_ids_.clear();
    batch_bytes_ = 0;
  }

  void WritePackedBatch() {
    if (packing_ids_.empty()) return;
    const std::vector<std::string> packed = deflater_.Result();
    for (std::size_t i = 0; i < packing_ids_.size(); ++i)
      objects_.PackedStream(packing_ids_[i], packed[i], "/Filter /FlateDecode");
    packing_ids_.clear();
  }

  void RequirePage() const {
    if (!in_page_) throw EPrinter("Drawing outside a page");
  }

  // Numbers each followed by a blank.
  void AppendNumbers(std::initializer_list<double> values) {
    for (const double value : values) {
      AppendNumber(content_, value);
      content_ += ' ';
    }
  }

  // Runs share one text object until something else is drawn. A run that starts
  // where the last one started, lower by the line spacing, is shown with the
  // next-line operator; others move there relative to the last run's start.
  void BeginRun(int font, float x, float baseline) {
    page_fonts_.insert(font);
    if (!text_open_) {
      content_ += "BT ";
      SetFont(font);
      // Text space upright again in the page's downward pixels.
      content_ += "1 0 0 -1 ";
      AppendNumbers({x, baseline});
      content_ += "Tm (";
      text_open_ = true, leading_ = 0;
    } else {
      if (font != text_font_) SetFont(font);
      const float dx = x - line_x_, dy = baseline - line_y_;
      if (dx == 0 && dy > 0) {
        if (dy != leading_) {
          AppendNumbers({dy});
          content_ += "TL ";
          leading_ = dy;
        }
        next_line_ = true;
      } else {
        AppendNumbers({dx, -dy});
        content_ += "Td ";
      }
      content_ += '(';
    }
    line_x_ = x, line_y_ = baseline;
  }

  void SetFont(int font) {
    content_ += '/';
    content_ += fonts_.Name(font);
    content_ += ' ';
    AppendNumbers({fonts_.EmPixels(font)});
    content_ += "Tf ";
    text_font_ = font;
  }

  void EndRun(int font) {
    if (font < 0) return;
    content_ += next_line_ ? ")'\n" : ") Tj\n";
    next_line_ = false;
  }

  // Appends the codes of the run that begins at glyph `begin`, whose code is `code`;
  // returns the end of the run. The codes are gathered apart, a block at a time, in a
  // loop that keeps the size's table in registers: a byte appended to the page's
  // drawing at a time made every glyph reload what a character could alias.
  std::size_t AppendRun(PdfFontSet::SizeCodes codes, const PdfGlyph* glyph, std::size_t begin, std::size_t count,
                        PdfFontSet::Code code) {
    const int font = code.font;
    std::size_t end = begin;
    for (bool more = true; more;) {
      char bytes[256];
      std::size_t gathered = 0;
      while (more && gathered < sizeof bytes) {
        bytes[gathered++] = static_cast<char>(code.code);
        ++end;
        if (!code.exact || end == count) {
          more = false;
        } else {
          code = codes.Of(glyph[end]);
          more = code.font == font;
        }
      }
      AppendStringBytes(content_, std::string_view(bytes, gathered));
    }
    return end;
  }

  // A byte's code for the byte texts: its resource, whether it is drawn with the
  // advance the code declares, and its code (font << 9 | exact | code), or kLacking
  // when the face has no glyph for it.
  static constexpr std::int32_t kUnknownByte = -2, kLacking = -1, kExact = 0x100;
  std::int32_t ByteEntry(PdfFontSet::SizeCodes& codes, const PdfWriter::ByteGlyphs& glyphs, unsigned char byte) {
    std::int32_t& entry = byte_codes_[byte];
    if (entry == kUnknownByte) {
      const PdfFontSet::Code code = codes.Of(glyphs[byte]);
      entry = code.font < 0 ? kLacking : code.font << 9 | (code.exact ? kExact : 0) | code.code;
    }
    return entry;
  }

  // Ends the text object before other drawing and at the end of the page.
  void CloseText() {
    if (text_open_) content_ += "ET\n";
    text_open_ = false;
  }

  std::string PageResources() const {
    std::string resources = "<< /ProcSet [/PDF /Text /ImageB]";
    if (!page_fonts_.empty()) {
      resources += " /Font <<";
      for (const int font : page_fonts_)
        resources += " /" + fonts_.Name(font) + ' ' + std::to_string(fonts_.Object(font)) + " 0 R";
      resources += " >>";
    }
    if (!page_images_.empty()) {
      resources += " /XObject <<";
      for (const int image : page_images_)
        resources += " /Im" + std::to_string(image) + ' ' + std::to_string(image) + " 0 R";
      resources += " >>";
    }
    return resources + " >>";
  }

  PdfObjects objects_;
  PdfFontSet fonts_;
  PdfPageSetup setup_;
  bool in_page_ = false;
  std::string content_;
  // The open text object: its font, the start of the last run, the line spacing set.
  bool text_open_ = false, next_line_ = false;
  int text_font_ = -1;
  float line_x_ = 0, line_y_ = 0, leading_ = 0;
  std::set<int> page_fonts_;
  std::vector<int> page_images_;
  SpilledNumbers pages_;  // the page objects' numbers, in order
  // Pages' drawings are compressed in batches while the next pages are laid out: the
  // drawings of pages ended since the last batch and their objects' numbers, then the
  // numbers of the batch the worker has, written when the next batch is handed over or
  // at the end of the document.
  std::vector<std::string> batch_;
  std::vector<int> batch_ids_;
  std::size_t batch_bytes_ = 0;
  std::vector<int> packing_ids_;
  // The byte texts' codes of one size and byte table.
  std::array<std::int32_t, 256> byte_codes_{};
  int byte_codes_size_ = -1;
  std::uint64_t byte_codes_table_ = 0;
  DeflateWorker deflater_;
};

PdfWriter::PdfWriter(PdfSink& sink, const std::u16string& title, const std::u16string& creator)
    : impl_(std::make_unique<Impl>(sink, title, creator)) {}

PdfWriter::~PdfWriter() = default;

int PdfWriter::AddFace(std::shared_ptr<const TrueTypeFace> face) { return impl_->AddFace(std::move(face)); }
void PdfWriter::BeginPage(const PdfPageSetup& setup) { impl_->BeginPage(setup); }

void PdfWriter::Text(int face, float em_pixels, float x, float baseline, const std::vector<PdfGlyph>& glyphs) {
  impl_->Text(face, em_pixels, x, baseline, glyphs);
}

void PdfWriter::Text(int face, float em_pixels, float x, float baseline, std::string_view bytes,
                     const ByteGlyphs& glyphs, std::uint64_t table) {
  impl_->Text(face, em_pixels, x, baseline, bytes, glyphs, table);
}

void PdfWriter::FillWhite(int left, int top, int width, int height) { impl_->FillWhite(left, top, width, height); }
void PdfWriter::Line(int x1, int y1, int x2, int y2, int width) { impl_->Line(x1, y1, x2, y2, width); }

void PdfWriter::Image(int left, int top, int right, int bottom, int width, int height, const ImageRows& row) {
  impl_->Image(left, top, right, bottom, width, height, row);
}

void PdfWriter::EndPage() { impl_->EndPage(); }
void PdfWriter::Finish() { impl_->Finish(); }
