#include "platform/qt/QtPrintDevice.h"

#include <QFontMetrics>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/qt/AdvanceTable.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/CupsQueues.h"
#include "platform/qt/PdfFonts.h"
#include "platform/qt/PdfOutputFile.h"
#include "platform/qt/QtApplication.h"
#include "platform/pdf/PdfWriter.h"

namespace {

constexpr int kPdfResolution = 600;
constexpr int kQueueResolution = 600;  // when CUPS reports no default
constexpr qreal kPdfStripPoints = 18;  // 1/4 inch
constexpr int kDefaultFontPoints = 12;  // a font of height 0
// Qt shapes a whole string at once, taking tens of bytes per character, and sums its
// width in an int that overflows past 2^31 device units. Longer texts are measured in
// pieces of this many characters, summed without overflow: what shaping across a cut
// could change is lost in a width of this size.
constexpr std::size_t kMeasurePiece = std::size_t{1} << 16;

[[noreturn]] void Fail(const std::string& message) { throw EPrinter(message); }

// The paper that the locale names in LC_PAPER; A4 when the locale says nothing.
QPageSize LocalePaper() {
  int width_mm = 210, height_mm = 297;
  if (locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr))) {
    const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    const auto height = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    if (width > 0 && height > 0) width_mm = width, height_mm = height;
    freelocale(locale);
  }
  const QSizeF size(width_mm, height_mm);
  const QPageSize::PageSizeId id = QPageSize::id(size, QPageSize::Millimeter, QPageSize::FuzzyMatch);
  return id != QPageSize::Custom ? QPageSize(id) : QPageSize(size, QPageSize::Millimeter);
}

// The em size whose unhinted cell (ascent + descent) is `cell` pixels, as a font
// mapper scales a font to a cell height.
int EmForCell(QFont font, int cell) {
  constexpr int kDesignSize = 1000;
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setPixelSize(kDesignSize);
  const QFontMetricsF design(font);
  const qreal design_cell = design.ascent() + design.descent();
  return design_cell > 0 ? std::max(1, qRound(cell * kDesignSize / design_cell)) : cell;
}

QPageLayout::Orientation ToQt(TPrinterOrientation orientation) {
  return orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

}  // namespace

// Where a document's bytes go: a file of "Print to PDF" or a job on a CUPS queue.
class DocumentOutput {
 public:
  virtual ~DocumentOutput() = default;
  virtual QIODevice& Device() = 0;
  // Throws EPrinter when the output has failed so far.
  virtual void CheckWritten() = 0;
  // Completes the output once the writer has ended; throws EPrinter on failure.
  virtual void Complete() = 0;
};

namespace {

class FileOutput final : public DocumentOutput {
 public:
  FileOutput(const std::string& title, std::string& published_path)
      : file_(PdfOutputFolder(), PdfFileStem(AnsiToQString(title))), published_path_(published_path) {}
  QIODevice& Device() override { return file_.Device(); }
  void CheckWritten() override { file_.CheckWritten(); }
  void Complete() override { published_path_ = file_.Commit(); }

 private:
  PdfOutputFile file_;
  std::string& published_path_;
};

class QueueOutput final : public DocumentOutput {
 public:
  QueueOutput(const std::string& queue, const std::string& title, const CupsJobOptions& options, int& job_id)
      : job_(queue, AnsiToQString(title).toStdString(), options), job_id_(job_id) {}
  QIODevice& Device() override { return job_.Document(); }
  void CheckWritten() override { job_.CheckSent(); }
  void Complete() override {
    job_.Finish();
    job_id_ = job_.Id();
  }

 private:
  CupsJob job_;
  int& job_id_;
};

}  // namespace

// One open document: the PDF writer, the output it fills, and the faces it embeds.
class PdfDocument final : private PdfSink {
 public:
  PdfDocument(std::unique_ptr<DocumentOutput> output, const QPageLayout& layout, int dpi, const std::string& title)
      : output_(std::move(output)),
        writer_(*this, AnsiToQString(title).toStdU16String(), u"Kestrin") {
    const QRectF sheet = layout.fullRect(QPageLayout::Point);
    const QRect printable = layout.paintRectPixels(dpi);
    page_.sheet_width = sheet.width();
    page_.sheet_height = sheet.height();
    page_.points_per_pixel = 72.0 / dpi;
    page_.origin_x = printable.x() * page_.points_per_pixel;
    page_.origin_y = printable.y() * page_.points_per_pixel;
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
  int Face(const GlyphMap& font, std::map<QString, std::shared_ptr<const TrueTypeFace>>& known) {
    const QString& key = font.Key();
    const auto added = faces_.find(key);
    if (added != faces_.end()) return added->second;
    auto& face = known[key];
    if (!face) face = TrueTypeFaceOf(font.RawFont());
    return faces_[key] = writer_.AddFace(face);
  }

 private:
  // Write failures are kept by the output and reported by CheckWritten and Complete.
  void Write(const char* data, std::size_t size) override { output_->Device().write(data, static_cast<qint64>(size)); }

  std::unique_ptr<DocumentOutput> output_;
  PdfWriter writer_;  // goes after the output it writes to
  PdfPageSetup page_;
  std::map<QString, int> faces_;
};

QtPrintDevice::QtPrintDevice()
    : pdf_layout_(LocalePaper(), QPageLayout::Portrait,
                  QMarginsF(kPdfStripPoints, kPdfStripPoints, kPdfStripPoints, kPdfStripPoints),
                  QPageLayout::Point) {}

QtPrintDevice::~QtPrintDevice() = default;

// ---- printers ----

void QtPrintDevice::LoadPrinters() {
  if (loaded_) return;
  loaded_ = true;
  CupsProbe cups = ProbeCups();
  if (cups.reach == CupsReach::kAnswers) {
    RequireQtApplication();  // Qt Print Support lists the queues
    const QString default_name = QPrinterInfo::defaultPrinterName();
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
      if (name == default_name) default_ = static_cast<int>(names_.size());
      names_.push_back(name.toStdString());
    }
    // Qt cannot tell a scheduler with no queues from one that went while it asked: a
    // scheduler that no longer answers has not given the whole list.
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

std::vector<std::string> QtPrintDevice::PrinterNames() {
  LoadPrinters();
  return names_;
}

int QtPrintDevice::DefaultPrinter() {
  LoadPrinters();
  return default_;
}

void QtPrintDevice::CheckPrintersListed() {
  LoadPrinters();
  if (!unlisted_.empty()) throw EPrinterUnavailable(unlisted_);
}

void QtPrintDevice::CheckDefaultPrinterKnown() {
  LoadPrinters();
  if (default_unknown_) throw EPrinterUnavailable(unlisted_);
}

bool QtPrintDevice::PdfSelected() const { return selected_ == static_cast<int>(names_.size()) - 1; }

void QtPrintDevice::RequireSelection() const {
  if (selected_ < 0) Fail("There is no default printer currently selected");
}

void QtPrintDevice::SelectPrinter(int index) {
  LoadPrinters();
  if (index < 0 || index >= static_cast<int>(names_.size())) Fail("Printer index out of range");
  if (document_) Fail("Printing in progress");
  queue_.reset();
  sheet_.reset();
  selected_ = index;
  copies_ = 1;
  if (PdfSelected()) return;

  RequireQtApplication();
  const QString name = QString::fromStdString(names_[index]);
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setPrinterName(name);
  if (!printer->isValid()) {
    // Listed a moment ago: the queue has gone since, or the scheduler with it.
    selected_ = -1;
    throw EPrinterUnavailable("The printer " + names_[index] + " is not available");
  }
  const int dpi = CupsDefaultResolution(names_[index]);
  printer->setResolution(dpi > 0 ? dpi : kQueueResolution);
  // Qt keeps its own default paper; the queue's own default is what users expect.
  const QPageSize paper = QPrinterInfo::printerInfo(name).defaultPageSize();
  if (paper.isValid()) printer->setPageSize(paper);
  printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);  // clamps to the minimum
  queue_ = std::move(printer);
}

int QtPrintDevice::Copies() {
  RequireSelection();
  return copies_;
}

void QtPrintDevice::SetCopies(int copies) {
  RequireSelection();
  copies_ = static_cast<short>(copies);
}

void QtPrintDevice::SetOrientation(TPrinterOrientation orientation) {
  RequireSelection();
  if (document_) Fail("Printing in progress");
  sheet_.reset();
  if (queue_)
    queue_->setPageOrientation(ToQt(orientation));
  else
    pdf_layout_.setOrientation(ToQt(orientation));
}

QPageLayout QtPrintDevice::Layout() const { return queue_ ? queue_->pageLayout() : pdf_layout_; }

int QtPrintDevice::Resolution() const {
  if (queue_) return queue_->resolution();
  return kPdfResolution;
}

int QtPrintDevice::DeviceCaps(int index) {
  RequireSelection();
  // Asked many times per printed line; the answer changes only with the printer and
  // the orientation, which clear it.
  if (!sheet_) {
    const int dpi = Resolution();
    const QPageLayout layout = Layout();
    sheet_ = Sheet{dpi, layout.fullRectPixels(dpi), layout.paintRectPixels(dpi)};
  }
  const int dpi = sheet_->dpi;
  const QRect& paper = sheet_->paper;
  const QRect& page = sheet_->printable;
  switch (index) {
    case HORZRES: return page.width();
    case VERTRES: return page.height();
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case PHYSICALWIDTH: return paper.width();
    case PHYSICALHEIGHT: return paper.height();
    case PHYSICALOFFSETX: return page.x();
    case PHYSICALOFFSETY: return page.y();
    default: return 0;
  }
}

// ---- documents ----

void QtPrintDevice::BeginDoc(const std::string& title) {
  RequireSelection();
  if (document_) Fail("Printing in progress");
  document_ = std::make_unique<PdfDocument>(OpenOutput(title), Layout(), Resolution(), title);
  pen_position_ = QPoint();
}

std::unique_ptr<DocumentOutput> QtPrintDevice::OpenOutput(const std::string& title) {
  if (!queue_) return std::make_unique<FileOutput>(title, last_pdf_path_);
  const QPageLayout layout = queue_->pageLayout();
  CupsJobOptions options;
  options.copies = copies_;
  options.landscape = layout.orientation() == QPageLayout::Landscape;
  options.media = layout.pageSize().key().toStdString();
  return std::make_unique<QueueOutput>(names_[selected_], title, options, last_job_id_);
}

void QtPrintDevice::NewPage() {
  PdfDocument& document = Document();
  document.Output().CheckWritten();
  document.NewPage();
}

void QtPrintDevice::EndDoc() {
  Document();
  const std::unique_ptr<PdfDocument> document = std::move(document_);
  document->Writer().Finish();
  document->Output().Complete();
}

PdfDocument& QtPrintDevice::Document() {
  if (!document_) Fail("Printer is not currently printing");
  return *document_;
}

// ---- fonts and text ----

void QtPrintDevice::SelectFont(const DeviceFont& font) {
  const int dpi = selected_ >= 0 ? Resolution() : kPdfResolution;
  // The canvas hands the font over after every change of any of its properties and
  // before every drawing. The font is made (Qt's font, metrics and tables) on its first
  // use: the same font handed over again costs nothing, and a job that draws no text
  // never starts the fonts.
  if (font == device_font_ && dpi == metrics_dpi_) return;
  device_font_ = font;
  metrics_dpi_ = dpi;
  metrics_.reset();
}

void QtPrintDevice::MakeFont() {
  if (metrics_dpi_ == 0) metrics_dpi_ = selected_ >= 0 ? Resolution() : kPdfResolution;  // no font handed over yet
  const int dpi = metrics_dpi_;
  RequireQtApplication();  // the font database
  QFont qfont(QString::fromStdString(device_font_.name));
  qfont.setHintingPreference(QFont::PreferFullHinting);  // whole-pixel advances
  qfont.setBold(device_font_.style & fsBold);
  qfont.setItalic(device_font_.style & fsItalic);
  qfont.setUnderline(device_font_.style & fsUnderline);
  qfont.setStrikeOut(device_font_.style & fsStrikeOut);
  measure_surface_ = QImage(1, 1, QImage::Format_Mono);
  measure_surface_.setDotsPerMeterX(qRound(dpi / 0.0254));
  measure_surface_.setDotsPerMeterY(qRound(dpi / 0.0254));

  int pixels = device_font_.height == 0 ? -qRound(kDefaultFontPoints * dpi / 72.0) : device_font_.height;
  if (pixels > 0) pixels = -EmForCell(qfont, pixels);
  qfont.setPixelSize(std::max(1, -pixels));
  font_ = qfont;
  metrics_ = std::make_unique<QFontMetrics>(font_, &measure_surface_);
  advances_ = std::make_unique<AdvanceTable>(font_, *metrics_);
  glyphs_ = std::make_unique<GlyphMap>(font_, *metrics_);
}

const QFontMetrics& QtPrintDevice::Metrics() {
  if (!metrics_) MakeFont();
  return *metrics_;
}

TTextMetric QtPrintDevice::TextMetrics() {
  const QFontMetrics& metrics = Metrics();
  TTextMetric result;
  result.tmAscent = metrics.ascent();
  result.tmDescent = metrics.descent();
  result.tmHeight = result.tmAscent + result.tmDescent;
  result.tmExternalLeading = std::max(0, metrics.leading());
  return result;
}

int QtPrintDevice::TextWidth(const std::string& text) {
  const QFontMetrics& metrics = Metrics();
  if (const std::optional<int> width = advances_->Width(text)) return *width;
  if (text.size() <= kMeasurePiece) return metrics.horizontalAdvance(AnsiToQString(text));
  long long width = 0;
  for (std::size_t at = 0; at < text.size(); at += kMeasurePiece)
    width += metrics.horizontalAdvance(AnsiToQString(text.substr(at, kMeasurePiece)));
  return static_cast<int>(std::clamp<long long>(width, INT_MIN, INT_MAX));
}

void QtPrintDevice::TextOut(int x, int y, const std::string& text) {
  PdfDocument& document = Document();
  const QFontMetrics& metrics = Metrics();
  if (bk_mode_ != TRANSPARENT) document.Writer().FillWhite(x, y, TextWidth(text), metrics.ascent() + metrics.descent());
  glyphs_->Glyphs(text, run_);
  const int face = document.Face(*glyphs_, faces_);
  const int baseline = y + metrics.ascent();
  document.Writer().Text(face, static_cast<float>(font_.pixelSize()), static_cast<float>(x),
                         static_cast<float>(baseline), run_);
  if (font_.underline() || font_.strikeOut()) {
    const int width = TextWidth(text), thickness = std::max(1, metrics.lineWidth());
    if (font_.underline())
      document.Writer().Line(x, baseline + metrics.underlinePos(), x + width, baseline + metrics.underlinePos(), thickness);
    if (font_.strikeOut())
      document.Writer().Line(x, baseline - metrics.strikeOutPos(), x + width, baseline - metrics.strikeOutPos(), thickness);
  }
}

void QtPrintDevice::SetBkMode(int mode) { bk_mode_ = mode; }

// ---- lines and pictures ----

void QtPrintDevice::SetPenWidth(int width) { pen_width_ = std::max(0, width); }

void QtPrintDevice::MoveTo(int x, int y) { pen_position_ = QPoint(x, y); }

void QtPrintDevice::LineTo(int x, int y) {
  Document().Writer().Line(pen_position_.x(), pen_position_.y(), x, y, pen_width_);
  pen_position_ = QPoint(x, y);
}

void QtPrintDevice::StretchDraw(const TRect& rect, const TBitmap& bitmap) {
  PdfDocument& document = Document();
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || rect.Width() == 0 || rect.Height() == 0) return;
  // The bitmap's rows are the image's rows: a clear bit is black in both.
  document.Writer().Image(rect.Left, rect.Top, rect.Right, rect.Bottom, bitmap.Width(), bitmap.Height(),
                          [&bitmap](int y) { return bitmap.ScanLine(y); });
}
