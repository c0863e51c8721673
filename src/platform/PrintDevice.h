// The seam between the printer object and a real printing system. TPrinter keeps the
// class library's rules (printer index, printing state, page numbers, messages); a
// PrintDevice only lists printers and draws. Backends: print/PdfPrintDevice (CUPS queues
// and the built-in "Print to PDF") and testing/RecordingDevice, which tests install
// in place of the real one.
//
// Every operation may throw EPrinter. Coordinates are device pixels with the origin
// at the top-left corner of the printable area.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"

class TBitmap;

enum TPrinterOrientation : unsigned char { poPortrait, poLandscape };

// GetDeviceCaps indices used by the program.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// SetBkMode modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

struct TTextMetric {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmExternalLeading = 0;
};

// The font as the device realises it. height < 0 is the character height in pixels
// (the em size), height > 0 the cell height, as in a Windows LOGFONT.
struct DeviceFont {
  std::string name;
  int height = 0;
  int charset = 1;
  unsigned style = 0;
  bool operator==(const DeviceFont&) const = default;
};

class PrintDevice {
 public:
  virtual ~PrintDevice() = default;

  // The printers the system offers, in its order.
  virtual std::vector<std::string> PrinterNames() = 0;
  // Index of the system's default printer in PrinterNames(), -1 when there is none.
  virtual int DefaultPrinter() = 0;
  // EPrinterUnavailable when PrinterNames() lacks the printing system's own printers
  // because it did not answer (or none is set up here): a name missing from the list
  // may then still name a printer. Printers built into the program are always listed.
  virtual void CheckPrintersListed() {}
  // EPrinterUnavailable when DefaultPrinter() only stands in for the printing
  // system's default, which it could not be asked for because it did not answer.
  virtual void CheckDefaultPrinterKnown() {}
  // Makes printer `index` of PrinterNames() the one that every later call refers to.
  virtual void SelectPrinter(int index) = 0;

  // Copy count of the selected printer's device settings (a 16-bit field).
  virtual int Copies() = 0;
  virtual void SetCopies(int copies) = 0;
  // Paper orientation of the selected printer; the caps follow it.
  virtual void SetOrientation(TPrinterOrientation orientation) = 0;

  // GetDeviceCaps for the selected printer and orientation.
  virtual int DeviceCaps(int index) = 0;

  // Opens a document with its first page.
  virtual void BeginDoc(const std::string& title) = 0;
  // Ends the current page and opens the next.
  virtual void NewPage() = 0;
  // Ends the current page and the document.
  virtual void EndDoc() = 0;

  // Drawing and measuring on the current page (measuring also works between documents).
  virtual void SelectFont(const DeviceFont& font) = 0;
  virtual TTextMetric TextMetrics() = 0;
  // Text is in the ANSI code page.
  virtual int TextWidth(const std::string& text) = 0;
  // (x, y) is the top-left corner of the text cell.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  virtual void SetBkMode(int mode) = 0;
  virtual void SetPenWidth(int width) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void StretchDraw(const TRect& rect, const TBitmap& bitmap) = 0;
};

using PrintDeviceFactory = std::unique_ptr<PrintDevice> (*)();
