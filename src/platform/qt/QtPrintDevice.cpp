#include "platform/qt/QtPrintDevice.h"

#include <QFontMetrics>
#include <QPageSize>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>
#include <QString>
#include <QPrinterInfo>

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/qt/AdvanceTable.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/CupsQueues.h"
#include "platform/qt/PdfOutputFile.h"

namespace {

constexpr int kPdfResolution = 600;
constexpr int kQueueResolution = 600;  // when CUPS reports no default
constexpr qreal kPdfStripPoints = 18;  // 1/4 inch
constexpr int kDefaultFontPoints = 12;  // a font of height 0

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

// A mono image over the bitmap's own rows. The bitmap's palette (clear bit black, set
// bit white) is Qt's default mono colour table, which the PDF writer keeps as a
// one-bit image.
QImage WrapBitmap(const TBitmap& bitmap) {
  QImage image(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(),
               static_cast<qsizetype>(bitmap.BytesPerLine()), QImage::Format_Mono);
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  return image;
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

// One open document: the PDF writer and the output it fills.
class PdfDocument {
 public:
  PdfDocument(std::unique_ptr<DocumentOutput> output, const QPageLayout& layout, int dpi, const std::string& title)
      : output_(std::move(output)), writer_(&output_->Device()) {
    writer_.setResolution(dpi);
    writer_.setPageLayout(layout);
    writer_.setTitle(AnsiToQString(title));
    writer_.setCreator(QStringLiteral("Kestrin"));
  }

  QPdfWriter& Writer() { return writer_; }
  DocumentOutput& Output() { return *output_; }

 private:
  std::unique_ptr<DocumentOutput> output_;
  QPdfWriter writer_;  // goes before the output it writes to
};

QtPrintDevice::QtPrintDevice()
    : pdf_layout_(LocalePaper(), QPageLayout::Portrait,
                  QMarginsF(kPdfStripPoints, kPdfStripPoints, kPdfStripPoints, kPdfStripPoints),
                  QPageLayout::Point) {}

QtPrintDevice::~QtPrintDevice() {
  if (painter_.isActive()) painter_.end();
}

// ---- printers ----

void QtPrintDevice::LoadPrinters() {
  if (loaded_) return;
  loaded_ = true;
  if (CupsAnswers()) {
    const QString default_name = QPrinterInfo::defaultPrinterName();
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
      if (name == default_name) default_ = static_cast<int>(names_.size());
      names_.push_back(name.toStdString());
    }
  }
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

bool QtPrintDevice::PdfSelected() const { return selected_ == static_cast<int>(names_.size()) - 1; }

void QtPrintDevice::RequireSelection() const {
  if (selected_ < 0) Fail("There is no default printer currently selected");
}

void QtPrintDevice::SelectPrinter(int index) {
  LoadPrinters();
  if (index < 0 || index >= static_cast<int>(names_.size())) Fail("Printer index out of range");
  if (painter_.isActive()) Fail("Printing in progress");
  queue_.reset();
  selected_ = index;
  copies_ = 1;
  if (PdfSelected()) return;

  const QString name = QString::fromStdString(names_[index]);
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setPrinterName(name);
  if (!printer->isValid()) {
    selected_ = -1;
    Fail("The printer " + names_[index] + " is not available");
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
  if (painter_.isActive()) Fail("Printing in progress");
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
  const int dpi = Resolution();
  const QPageLayout layout = Layout();
  const QRect paper = layout.fullRectPixels(dpi);
  const QRect page = layout.paintRectPixels(dpi);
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
  if (painter_.isActive()) Fail("Printing in progress");
  auto document = std::make_unique<PdfDocument>(OpenOutput(title), Layout(), Resolution(), title);
  if (!painter_.begin(&document->Writer()))
    Fail(queue_ ? "Cannot start a print job on " + names_[selected_]
                : "Cannot start the PDF file in " + PdfOutputFolder());  // the document removes its output
  document_ = std::move(document);
  BeginPainting();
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

void QtPrintDevice::BeginPainting() {
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter_.setFont(font_);
  pen_position_ = QPoint();
}

void QtPrintDevice::NewPage() {
  QPainter& painter = Painter();
  document_->Output().CheckWritten();
  if (!document_->Writer().newPage())
    Fail(queue_ ? "Cannot start a new page on " + names_[selected_] : "Cannot start a new page in the PDF file");
  painter.setFont(font_);
}

void QtPrintDevice::EndDoc() {
  Painter();
  const std::unique_ptr<PdfDocument> document = std::move(document_);
  painter_.end();
  document->Output().Complete();
}

QPainter& QtPrintDevice::Painter() {
  if (!painter_.isActive()) Fail("Printer is not currently printing");
  return painter_;
}

// ---- fonts and text ----

void QtPrintDevice::SelectFont(const DeviceFont& font) {
  device_font_ = font;
  QFont qfont(QString::fromStdString(font.name));
  qfont.setHintingPreference(QFont::PreferFullHinting);  // whole-pixel advances
  qfont.setBold(font.style & fsBold);
  qfont.setItalic(font.style & fsItalic);
  qfont.setUnderline(font.style & fsUnderline);
  qfont.setStrikeOut(font.style & fsStrikeOut);
  const int dpi = selected_ >= 0 ? Resolution() : kPdfResolution;
  measure_surface_ = QImage(1, 1, QImage::Format_Mono);
  measure_surface_.setDotsPerMeterX(qRound(dpi / 0.0254));
  measure_surface_.setDotsPerMeterY(qRound(dpi / 0.0254));

  int pixels = font.height == 0 ? -qRound(kDefaultFontPoints * dpi / 72.0) : font.height;
  if (pixels > 0) pixels = -EmForCell(qfont, pixels);
  qfont.setPixelSize(std::max(1, -pixels));
  font_ = qfont;
  metrics_ = std::make_unique<QFontMetrics>(font_, &measure_surface_);
  advances_ = std::make_unique<AdvanceTable>(font_, *metrics_);
  if (painter_.isActive()) painter_.setFont(font_);
}

const QFontMetrics& QtPrintDevice::Metrics() {
  if (!metrics_) SelectFont(device_font_);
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
  return metrics.horizontalAdvance(AnsiToQString(text));
}

void QtPrintDevice::TextOut(int x, int y, const std::string& text) {
  QPainter& painter = Painter();
  const QFontMetrics& metrics = Metrics();
  const QString unicode = AnsiToQString(text);
  if (bk_mode_ != TRANSPARENT)
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(unicode), metrics.ascent() + metrics.descent()),
                     Qt::white);
  painter.setPen(QPen(Qt::black));
  painter.drawText(QPoint(x, y + metrics.ascent()), unicode);
}

void QtPrintDevice::SetBkMode(int mode) { bk_mode_ = mode; }

// ---- lines and pictures ----

void QtPrintDevice::SetPenWidth(int width) { pen_width_ = std::max(0, width); }

void QtPrintDevice::MoveTo(int x, int y) { pen_position_ = QPoint(x, y); }

void QtPrintDevice::LineTo(int x, int y) {
  QPainter& painter = Painter();
  QPen pen(Qt::black);
  pen.setWidth(pen_width_);  // 0: the thinnest line the device draws
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.drawLine(pen_position_, QPoint(x, y));
  pen_position_ = QPoint(x, y);
}

void QtPrintDevice::StretchDraw(const TRect& rect, const TBitmap& bitmap) {
  QPainter& painter = Painter();
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || rect.Width() == 0 || rect.Height() == 0) return;
  const QImage image = WrapBitmap(bitmap);
  if (image.isNull()) Fail("Cannot draw a bitmap of " + std::to_string(bitmap.Width()) + " x " +
                           std::to_string(bitmap.Height()) + " pixels");
  painter.drawImage(QRectF(rect.Left, rect.Top, rect.Width(), rect.Height()), image);
}
