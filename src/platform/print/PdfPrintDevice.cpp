#include "platform/print/PdfPrintDevice.h"

#include <algorithm>
#include <map>

#include "platform/BackendModule.h"
#include "platform/CodePages.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Version.h"
#include "platform/pdf/PdfWriter.h"
#include "platform/print/AdvanceTable.h"
#include "platform/print/CupsQueues.h"
#include "platform/print/LeanFontMeasure.h"
#include "platform/print/PaperLayout.h"
#include "platform/print/PdfOutputFile.h"

namespace {

constexpr int kPdfResolution = 600;
constexpr int kQueueResolution = 600;  // when CUPS reports no default
constexpr double kPdfStripPoints = 18;  // 1/4 inch

[[noreturn]] void Fail(const std::string& message) { throw EPrinter(message); }

// Numbers for the writer's byte tables, different for every font and ANSI page in the
// process.
std::uint64_t NewTable() {
  static std::uint64_t last = 0;
  return ++last;
}

}  // namespace

// Where a document's bytes go: a file of "Print to PDF" or a job on a CUPS queue.
class DocumentOutput {
 public:
  virtual ~DocumentOutput() = default;
  virtual PdfSink& Sink() = 0;
  // Throws EPrinter when the output has failed so far.
  virtual void CheckWritten() = 0;
  // Completes the output once the writer has ended; throws EPrinter on failure.
  virtual void Complete() = 0;
};

namespace {

class FileOutput final : public DocumentOutput {
 public:
  FileOutput(const std::string& title, std::string& published_path)
      : file_(PdfOutputFolder(), PdfFileStem(title)), published_path_(published_path) {}
  PdfSink& Sink() override { return file_.Sink(); }
  void CheckWritten() override { file_.CheckWritten(); }
  void Complete() override { published_path_ = file_.Commit(); }

 private:
  PdfOutputFile file_;
  std::string& published_path_;
};

class QueueOutput final : public DocumentOutput {
 public:
  QueueOutput(const std::string& queue, const std::string& title, const CupsJobOptions& options, int& job_id)
      : job_(queue, AnsiToUtf8(title), options), job_id_(job_id) {}
  PdfSink& Sink() override { return job_.Document(); }
  void CheckWritten() override { job_.CheckSent(); }
  void Complete() override {
    job_.Finish();
    job_id_ = job_.Id();
  }

 private:
  CupsJob job_;
  int& job_id_;
};

// What documents name as their creator and producer: "Kestrin 1.0.0".
std::u16string ProducerName() {
  const std::string name = std::string("Kestrin ") + KestrinVersion();
  return std::u16string(name.begin(), name.end());  // ASCII
}

}  // namespace

// One open document: the PDF writer, the output it fills, and the faces it embeds.
class PdfDocument final : private PdfSink {
 public:
  PdfDocument(std::unique_ptr<DocumentOutput> output, const PageSheet& sheet, const std::string& title)
      : output_(std::move(output)), writer_(*this, AnsiToUnicode(title), ProducerName()) {
    page_.sheet_width = sheet.width_points;
    page_.sheet_height = sheet.height_points;
    page_.points_per_pixel = 72.0 / sheet.dpi;
    page_.origin_x = sheet.printable.Left * page_.points_per_pixel;
    page_.origin_y = sheet.printable.Top * page_.points_per_pixel;
    writer_.BeginPage(page_);
  }

  PdfWriter& Writer() { return writer_; }
  DocumentOutput& Output() { return *output_; }

  void NewPage() {
    writer_.EndPage();
    writer_.BeginPage(page_);
  }

  // The writer's number for the face of `font`, added on its first use. Faces read
  // once stay with the device for later documents.
  int Face(FontMeasure& font, std::map<std::string, std::shared_ptr<const TrueTypeFace>>& known) {
    const std::string& key = font.FaceKey();
    const auto added = faces_.find(key);
    if (added != faces_.end()) return added->second;
    auto& face = known[key];
    if (!face) face = std::make_shared<const TrueTypeFace>(font.FaceTables());
    return faces_[key] = writer_.AddFace(face);
  }

 private:
  // Write failures are kept by the output and reported by CheckWritten and Complete.
  void Write(const char* data, std::size_t size) override { output_->Sink().Write(data, size); }

  std::unique_ptr<DocumentOutput> output_;
  PdfWriter writer_;  // goes after the output it writes to
  PdfPageSetup page_;
  std::map<std::string, int> faces_;
};

PdfPrintDevice::PdfPrintDevice() = default;

PdfPrintDevice::~PdfPrintDevice() = default;

// ---- printers ----

void PdfPrintDevice::LoadPrinters() {
  if (loaded_) return;
  loaded_ = true;
  CupsProbe cups = ProbeCups();
  if (cups.reach == CupsReach::kAnswers) {
    const CupsQueueList queues = ListCupsQueues();
    for (const std::string& name : queues.names) {
      if (name == queues.default_name) default_ = static_cast<int>(names_.size());
      names_.push_back(name);
    }
    // A scheduler with no queues cannot be told from one that went while it was
    // asked: a scheduler that no longer answers has not given the whole list.
    const CupsProbe after = ProbeCups();
    if (after.reach != CupsReach::kAnswers) {
      cups = {CupsReach::kUnreachable, after.problem};
      names_.clear();
      default_ = -1;
    }
  }
  unlisted_ = cups.problem;
  default_unknown_ = cups.reach == CupsReach::kUnreachable;
  if (default_ < 0) default_ = static_cast<int>(names_.size());
  names_.push_back(kPdfPrinterName);
}

std::vector<std::string> PdfPrintDevice::PrinterNames() {
  LoadPrinters();
  return names_;
}

int PdfPrintDevice::DefaultPrinter() {
  LoadPrinters();
  return default_;
}

void PdfPrintDevice::CheckPrintersListed() {
  LoadPrinters();
  if (!unlisted_.empty()) throw EPrinterUnavailable(unlisted_);
}

void PdfPrintDevice::CheckDefaultPrinterKnown() {
  LoadPrinters();
  if (default_unknown_) throw EPrinterUnavailable(unlisted_);
}

bool PdfPrintDevice::PdfSelected() const { return selected_ == static_cast<int>(names_.size()) - 1; }

void PdfPrintDevice::RequireSelection() const {
  if (selected_ < 0) Fail("There is no default printer currently selected");
}

void PdfPrintDevice::SelectPrinter(int index) {
  LoadPrinters();
  if (index < 0 || index >= static_cast<int>(names_.size())) Fail("Printer index out of range");
  if (document_) Fail("Printing in progress");
  queue_.reset();
  sheet_.reset();
  selected_ = index;
  copies_ = 1;
  if (PdfSelected()) return;

  const int dpi = CupsDefaultResolution(names_[index]);
  queue_ = Toolkit().openQueuePaper(names_[index], dpi > 0 ? dpi : kQueueResolution);
  if (!queue_) {
    // Listed a moment ago: the queue has gone since, or the scheduler with it.
    selected_ = -1;
    throw EPrinterUnavailable("The printer " + names_[index] + " is not available");
  }
}

int PdfPrintDevice::Copies() {
  RequireSelection();
  return copies_;
}

void PdfPrintDevice::SetCopies(int copies) {
  RequireSelection();
  copies_ = static_cast<short>(copies);
}

void PdfPrintDevice::SetOrientation(TPrinterOrientation orientation) {
  RequireSelection();
  if (document_) Fail("Printing in progress");
  sheet_.reset();
  if (queue_)
    queue_->SetOrientation(orientation);
  else
    pdf_orientation_ = orientation;
}


const PageSheet& PdfPrintDevice::Sheet() {
  // Asked many times per printed line; the answer changes only with the printer and
  // the orientation, which clear it.
  if (!sheet_) sheet_ = queue_ ? queue_->Sheet() : PdfSheet(LocalePaper(), pdf_orientation_, kPdfResolution, kPdfStripPoints);
  return *sheet_;
}

int PdfPrintDevice::Resolution() { return selected_ >= 0 ? Sheet().dpi : kPdfResolution; }

int PdfPrintDevice::DeviceCaps(int index) {
  RequireSelection();
  const PageSheet& sheet = Sheet();
  switch (index) {
    case HORZRES: return sheet.printable.Width();
    case VERTRES: return sheet.printable.Height();
    case LOGPIXELSX:
    case LOGPIXELSY: return sheet.dpi;
    case PHYSICALWIDTH: return sheet.paper.Width();
    case PHYSICALHEIGHT: return sheet.paper.Height();
    case PHYSICALOFFSETX: return sheet.printable.Left;
    case PHYSICALOFFSETY: return sheet.printable.Top;
    default: return 0;
  }
}

// ---- documents ----

void PdfPrintDevice::BeginDoc(const std::string& title) {
  RequireSelection();
  if (document_) Fail("Printing in progress");
  spoiled_.clear();
  const PageSheet sheet = Sheet();
  document_ = std::make_unique<PdfDocument>(OpenOutput(title), sheet, title);
  pen_x_ = pen_y_ = 0;
}

std::unique_ptr<DocumentOutput> PdfPrintDevice::OpenOutput(const std::string& title) {
  if (!queue_) return std::make_unique<FileOutput>(title, last_pdf_path_);
  CupsJobOptions options;
  options.copies = copies_;
  options.landscape = queue_->Landscape();
  options.media = queue_->MediaKey();
  return std::make_unique<QueueOutput>(names_[selected_], title, options, last_job_id_);
}

void PdfPrintDevice::NewPage() {
  PdfDocument& document = Document();
  ThrowIfSpoiled();
  document.Output().CheckWritten();
  document.NewPage();
}

void PdfPrintDevice::EndDoc() {
  Document();
  const std::unique_ptr<PdfDocument> document = std::move(document_);
  if (!spoiled_.empty()) throw EPrinterUnavailable(spoiled_);  // the output is discarded with the document
  document->Writer().Finish();
  document->Output().Complete();
}

PdfDocument& PdfPrintDevice::Document() {
  if (!document_) Fail("Printer is not currently printing");
  return *document_;
}

template <class Draw>
auto PdfPrintDevice::Spoiling(Draw draw) {
  try {
    return draw();
  } catch (const EPrinterUnavailable& e) {
    if (document_ && spoiled_.empty()) spoiled_ = e.Message();
    throw;
  }
}

void PdfPrintDevice::ThrowIfSpoiled() {
  if (spoiled_.empty()) return;
  document_.reset();  // nothing of it is kept or sent
  throw EPrinterUnavailable(spoiled_);
}

// ---- fonts and text ----

void PdfPrintDevice::SelectFont(const DeviceFont& font) {
  const int dpi = Resolution();
  // The canvas hands the font over after every change of any of its properties and
  // before every drawing. The font is made on its first use: the same font handed over
  // again costs nothing, and a job that draws no text never starts the fonts.
  if (font == device_font_ && dpi == font_dpi_) return;
  device_font_ = font;
  font_dpi_ = dpi;
  font_.reset();
}

void PdfPrintDevice::MakeFont() {
  if (font_dpi_ == 0) font_dpi_ = Resolution();  // no font handed over yet
  table_font_ = nullptr;
  // The lean measure draws no underline and no strike-out line of its own.
  if (!(device_font_.style & (fsUnderline | fsStrikeOut))) font_ = LeanFontMeasure::Open(device_font_, font_dpi_);
  lean_font_ = font_ != nullptr;
  if (!font_) font_ = Toolkit().makeFontMeasure(device_font_, font_dpi_);
  advances_ = std::make_unique<AdvanceTable>(*font_);
}

FontMeasure& PdfPrintDevice::Font() {
  if (!font_) MakeFont();
  return *font_;
}

TTextMetric PdfPrintDevice::TextMetrics() {
  return Spoiling([&] { return Font().Metrics(); });
}

int PdfPrintDevice::TextWidth(const std::string& text) {
  return Spoiling([&] {
    FontMeasure& font = Font();
    if (const std::optional<int> width = advances_->Width(text)) return *width;
    return font.ShapedWidth(text);
  });
}

void PdfPrintDevice::TextOut(int x, int y, const std::string& text) {
  Spoiling([&] { DrawText(x, y, text); });
}

void PdfPrintDevice::DrawText(int x, int y, const std::string& text) {
  PdfDocument& document = Document();
  FontMeasure& font = Font();
  const TTextMetric metrics = font.Metrics();
  if (bk_mode_ != TRANSPARENT) document.Writer().FillWhite(x, y, TextWidth(text), metrics.tmAscent + metrics.tmDescent);
  font.Learn(text);
  if (table_font_ != &font || table_version_ != font.GlyphsVersion()) {
    table_font_ = &font;
    table_version_ = font.GlyphsVersion();
    table_ = NewTable();
  }
  const int face = document.Face(font, faces_);
  const int baseline = y + metrics.tmAscent;
  document.Writer().Text(face, static_cast<float>(font.EmPixels()), static_cast<float>(x), static_cast<float>(baseline),
                         text, font.Glyphs(), table_);
  const bool underline = device_font_.style & fsUnderline, strike_out = device_font_.style & fsStrikeOut;
  if (underline || strike_out) {
    const int width = TextWidth(text);
    const FontLines lines = font.Lines();
    if (underline)
      document.Writer().Line(x, baseline + lines.underline_position, x + width, baseline + lines.underline_position,
                             lines.thickness);
    if (strike_out)
      document.Writer().Line(x, baseline - lines.strike_out_position, x + width, baseline - lines.strike_out_position,
                             lines.thickness);
  }
}

void PdfPrintDevice::SetBkMode(int mode) { bk_mode_ = mode; }

// ---- lines and pictures ----

void PdfPrintDevice::SetPenWidth(int width) { pen_width_ = std::max(0, width); }

void PdfPrintDevice::MoveTo(int x, int y) {
  pen_x_ = x;
  pen_y_ = y;
}

void PdfPrintDevice::LineTo(int x, int y) {
  Document().Writer().Line(pen_x_, pen_y_, x, y, pen_width_);
  MoveTo(x, y);
}

void PdfPrintDevice::StretchDraw(const TRect& rect, const TBitmap& bitmap) {
  PdfDocument& document = Document();
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || rect.Width() == 0 || rect.Height() == 0) return;
  // The bitmap's rows are the image's rows: a clear bit is black in both.
  document.Writer().Image(rect.Left, rect.Top, rect.Right, rect.Bottom, bitmap.Width(), bitmap.Height(),
                          [&bitmap](int y) { return bitmap.ScanLine(y); });
}
