// The real printer device: the CUPS queues through Qt Print Support, followed by the
// built-in "Print to PDF", which writes each document as one PDF file into $HOME/PDF
// (see PdfOutputFile.h).
//
// A document for a CUPS queue is one CUPS job (see CupsJob in CupsQueues.h): created at
// BeginDoc, so that a queue that is gone or refuses jobs fails there, and fed as the
// pages are drawn. It carries the document title as its name, the copy count, the
// orientation and the paper.
//
// Without an answer from CUPS the list holds "Print to PDF" alone, which stands as
// the default printer; CheckPrintersListed then raises EPrinterUnavailable. So does
// CheckDefaultPrinterKnown, unless no scheduler is set up on the machine at all
// (libcups's address is a local socket that does not exist, or its own fallback
// "localhost" refuses): where one should answer, the default is its, not ours.
//
// A CUPS queue prints at the resolution CUPS reports as its default (600 dpi when it
// reports none) on its default paper with the smallest margins it allows. "Print to
// PDF" prints at 600 dpi on the locale's paper (LC_PAPER) with a 1/4 inch unprintable
// strip on every side. Device pixels have their origin at the corner of the printable
// area. Every failure is an EPrinter.
#pragma once

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPoint>
#include <QRect>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PrintDevice.h"
#include "platform/pdf/PdfWriter.h"

class QPrinter;
class QFontMetrics;
class AdvanceTable;
class GlyphMap;
class PdfDocument;
class TrueTypeFace;
class DocumentOutput;

class QtPrintDevice final : public PrintDevice {
 public:
  static constexpr const char* kPdfPrinterName = "Print to PDF";

  QtPrintDevice();
  ~QtPrintDevice() override;

  std::vector<std::string> PrinterNames() override;
  int DefaultPrinter() override;
  void CheckPrintersListed() override;
  void CheckDefaultPrinterKnown() override;
  void SelectPrinter(int index) override;
  int Copies() override;
  void SetCopies(int copies) override;
  void SetOrientation(TPrinterOrientation orientation) override;
  int DeviceCaps(int index) override;
  void BeginDoc(const std::string& title) override;
  void NewPage() override;
  void EndDoc() override;
  void SelectFont(const DeviceFont& font) override;
  TTextMetric TextMetrics() override;
  int TextWidth(const std::string& text) override;
  void TextOut(int x, int y, const std::string& text) override;
  void SetBkMode(int mode) override;
  void SetPenWidth(int width) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void StretchDraw(const TRect& rect, const TBitmap& bitmap) override;

  // Full path of the last PDF file that "Print to PDF" completed; empty before.
  const std::string& LastPdfPath() const { return last_pdf_path_; }
  // CUPS's id of the last job that a queue took complete; 0 before.
  int LastJobId() const { return last_job_id_; }

 private:
  void LoadPrinters();
  bool PdfSelected() const;
  void RequireSelection() const;
  QPageLayout Layout() const;
  int Resolution() const;
  PdfDocument& Document();
  const QFontMetrics& Metrics();
  void MakeFont();
  std::unique_ptr<DocumentOutput> OpenOutput(const std::string& title);

  bool loaded_ = false;
  std::vector<std::string> names_;  // CUPS queues, then "Print to PDF"
  int default_ = -1;
  int selected_ = -1;
  // Why the CUPS queues are not in names_; empty when CUPS listed them.
  std::string unlisted_;
  bool default_unknown_ = false;  // the scheduler that names the default did not answer

  std::unique_ptr<QPrinter> queue_;  // the selected CUPS queue's paper, margins and resolution
  QPageLayout pdf_layout_;
  short copies_ = 1;  // the device settings keep a 16-bit count
  struct Sheet {
    int dpi;
    QRect paper, printable;  // device pixels
  };
  std::optional<Sheet> sheet_;  // of the selected printer and orientation, once asked

  std::unique_ptr<PdfDocument> document_;  // the open document
  std::string last_pdf_path_;
  int last_job_id_ = 0;

  DeviceFont device_font_;
  QFont font_;
  QImage measure_surface_;  // gives metrics the printer's resolution between documents
  std::unique_ptr<QFontMetrics> metrics_;
  int metrics_dpi_ = 0;  // the resolution the font is made at; 0 before any font is handed over
  std::unique_ptr<AdvanceTable> advances_;  // fast widths for the font of metrics_
  std::unique_ptr<GlyphMap> glyphs_;        // glyphs and advances for the font of metrics_
  std::vector<PdfGlyph> run_;               // the glyphs of the text being drawn
  std::map<QString, std::shared_ptr<const TrueTypeFace>> faces_;  // read once per process
  int bk_mode_ = OPAQUE;
  int pen_width_ = 1;
  QPoint pen_position_;
};
