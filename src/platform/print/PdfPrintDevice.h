// The real printer device on Linux: the CUPS queues, followed by the built-in "Print to
// PDF", which writes each document as one PDF file into $HOME/PDF (see
// PdfOutputFile.h). Every document is written by pdf/PdfWriter.
//
// A document for a CUPS queue is one CUPS job (see CupsJob in CupsQueues.h): created at
// BeginDoc, so that a queue that is gone or refuses jobs fails there, and fed as the
// pages are drawn. It carries the document title as its name, the copy count, the
// orientation and the paper.
//
// The queues are listed through libcups (ListCupsQueues). Without an answer from CUPS
// the list holds "Print to PDF" alone, which stands as the default printer;
// CheckPrintersListed then raises EPrinterUnavailable. So does
// CheckDefaultPrinterKnown, unless no scheduler is set up on the machine at all
// (libcups's address is a local socket that does not exist, or its own fallback
// "localhost" refuses): where one should answer, the default is its, not ours.
//
// A CUPS queue prints at the resolution CUPS reports as its default (600 dpi when it
// reports none) on its default paper with the smallest margins it allows, as the
// toolkit reads them (QueuePaper, from the toolkit module). "Print to PDF" prints at
// 600 dpi on the locale's paper (LC_PAPER) with a 1/4 inch unprintable strip on every
// side (PaperLayout.h). Device pixels have their origin at the corner of the printable
// area. Every failure is an EPrinter.
//
// Fonts are measured by the lean measure (LeanFontMeasure.h) where it can give the
// toolkit's own numbers (fixed-pitch faces without underline or strike-out), by the
// toolkit otherwise (ToolkitModule::makeFontMeasure). So a text job on "Print to PDF"
// in "Courier New" needs no toolkit at all.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PrintDevice.h"
#include "platform/pdf/FontMeasure.h"
#include "platform/print/QueuePaper.h"

class AdvanceTable;
class PdfDocument;
class TrueTypeFace;
class DocumentOutput;

class PdfPrintDevice final : public PrintDevice {
 public:
  static constexpr const char* kPdfPrinterName = "Print to PDF";

  PdfPrintDevice();
  ~PdfPrintDevice() override;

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
  // Whether the font of the last text was measured by the lean measure (for tests).
  bool LeanFontInUse() const { return lean_font_; }

 private:
  void LoadPrinters();
  bool PdfSelected() const;
  void RequireSelection() const;
  const PageSheet& Sheet();
  int Resolution();
  PdfDocument& Document();
  // Runs `draw`; an EPrinterUnavailable it raises in a document also spoils the
  // document (below) before it goes on.
  template <class Draw>
  auto Spoiling(Draw draw);
  void ThrowIfSpoiled();
  FontMeasure& Font();
  void MakeFont();
  void DrawText(int x, int y, const std::string& text);
  std::unique_ptr<DocumentOutput> OpenOutput(const std::string& title);

  bool loaded_ = false;
  std::vector<std::string> names_;  // CUPS queues, then "Print to PDF"
  int default_ = -1;
  int selected_ = -1;
  // Why the CUPS queues are not in names_; empty when CUPS listed them.
  std::string unlisted_;
  bool default_unknown_ = false;  // the scheduler that names the default did not answer

  std::unique_ptr<QueuePaper> queue_;  // the selected CUPS queue's paper
  TPrinterOrientation pdf_orientation_ = poPortrait;
  short copies_ = 1;  // the device settings keep a 16-bit count
  std::optional<PageSheet> sheet_;  // of the selected printer and orientation, once asked

  std::unique_ptr<PdfDocument> document_;  // the open document
  // Why the open document cannot be finished, when measuring or drawing met a part of
  // the printing system that cannot be had (the toolkit module): the line printer lets
  // no measuring failure through, so NewPage and EndDoc raise it, and the document is
  // dropped rather than finished without its text.
  std::string spoiled_;
  std::string last_pdf_path_;
  int last_job_id_ = 0;

  DeviceFont device_font_;
  int font_dpi_ = 0;  // the resolution the font is made at; 0 before any font is handed over
  std::unique_ptr<FontMeasure> font_;  // made on first use
  std::unique_ptr<AdvanceTable> advances_;  // fast widths for font_
  bool lean_font_ = false;
  // The writer's number for the glyphs of font_ as last handed over.
  const FontMeasure* table_font_ = nullptr;
  std::uint64_t table_version_ = 0;
  std::uint64_t table_ = 0;
  std::map<std::string, std::shared_ptr<const TrueTypeFace>> faces_;  // read once per process
  int bk_mode_ = OPAQUE;
  int pen_width_ = 1;
  int pen_x_ = 0, pen_y_ = 0;
};
