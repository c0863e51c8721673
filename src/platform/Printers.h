// The process-wide printer object, Printer(), and its canvas.
//
// Printer() creates the TPrinter on first use over the device that the installed
// factory makes (main installs the Qt backend, tests the recording device; with no
// factory the printer list is empty). Failures are EPrinter with the class library's
// messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/PrintDevice.h"

// The device context of the printer: what GetDeviceCaps, SetBkMode and GetTextMetrics
// take.
using HDC = PrintDevice*;

int GetDeviceCaps(HDC dc, int index);
int SetBkMode(HDC dc, int mode);
// Fills metrics for the font selected on dc; returns false when the device cannot tell.
bool GetTextMetrics(HDC dc, TTextMetric& metrics);

class TPrinter;

// Drawing surface of the printer. The font is realised on the device lazily, before
// the next operation that needs it.
class TCanvas {
 public:
  explicit TCanvas(TPrinter& printer);

  TFont& Font() { return font_; }
  TPen& Pen() { return pen_; }

  // The device context with the canvas font selected.
  HDC Handle();

  int TextWidth(const std::string& text);
  void TextOut(int x, int y, const std::string& text);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void StretchDraw(const TRect& rect, const TBitmap& bitmap);

 private:
  friend class TPrinter;
  void Invalidate() { font_realised_ = false; }

  TPrinter& printer_;
  TFont font_;
  TPen pen_;
  bool font_realised_ = false;
};

class TPrinter {
 public:
  explicit TPrinter(std::unique_ptr<PrintDevice> device);
  ~TPrinter();

  // The printer list, in the system's order.
  const std::vector<std::string>& Printers();
  // Index of the first entry equal to name without regard to letter case; -1 if none.
  int IndexOfPrinter(const std::string& name);
  // Raises EPrinterUnavailable when the list lacks the printing system's own printers
  // because it could not be asked (PrintDevice::CheckPrintersListed).
  void CheckPrintersListed();
  // Raises EPrinterUnavailable when the system's default printer could not be asked
  // for (PrintDevice::CheckDefaultPrinterKnown).
  void CheckDefaultPrinterKnown();

  // Reading resolves -1 to the system's default printer; writing -1 selects it.
  int PrinterIndex();
  void SetPrinterIndex(int index);

  int Copies();
  void SetCopies(int copies);

  TPrinterOrientation Orientation() const { return orientation_; }
  void SetOrientation(TPrinterOrientation orientation);

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  void BeginDoc();
  void NewPage();
  void EndDoc();

  bool Printing() const { return printing_; }
  int PageNumber() const { return page_number_; }
  // A number that no other page begun in this process has, by this or any other
  // printer object; 0 before the first. While Printing() holds and it stays the same,
  // the page and the printer's measures are the same too (neither the printer nor its
  // orientation can change during a document): what a caller works out from them can
  // be kept for the page.
  std::uint64_t PageSerial() const { return page_serial_; }

  // Printable area in device pixels (HORZRES, VERTRES).
  int PageWidth();
  int PageHeight();

  // The device context of the selected printer.
  HDC Handle();
  TCanvas& Canvas();

  // The device underneath, for backends that need to reach it (the print dialog).
  PrintDevice& Device() { return *device_; }

 private:
  void CheckPrinting(bool printing) const;
  void SelectDefaultPrinter();
  void EnsurePrinterSelected();

  std::unique_ptr<PrintDevice> device_;
  std::vector<std::string> printers_;
  bool printers_loaded_ = false;
  int printer_index_ = -1;   // -1: the system's default
  int selected_on_device_ = -2;
  TPrinterOrientation orientation_ = poPortrait;
  std::string title_;
  bool printing_ = false;
  int page_number_ = 0;
  std::uint64_t page_serial_ = 0;
  std::unique_ptr<TCanvas> canvas_;
};

// The process-wide printer object, created on first use.
TPrinter& Printer();

// Sets the factory that Printer() uses when it creates the printer object.
void SetPrintDeviceFactory(PrintDeviceFactory factory);
// Replaces the printer object with one over `device` (tests).
void ReplacePrinterDevice(std::unique_ptr<PrintDevice> device);
// Frees the printer object; the next Printer() creates it anew.
void FreePrinter();
