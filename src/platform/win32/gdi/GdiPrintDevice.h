// The real printer device of the Windows build: the system's printers through the
// spooler (winspool) and GDI.
//
// The printer list is EnumPrintersA's (local printers and connections, in the system's
// order), the default printer GetDefaultPrinterA's. Selecting a printer fetches its
// device settings (DocumentPropertiesA); the copy count and the orientation live in
// that DEVMODE, and every device context is made from it, so a document prints with
// them. Between documents an information context answers the device caps and measures
// text; each document gets a device context of its own (StartDocA ... EndDoc, AbortDoc
// when the document cannot be finished). Device pixels are GDI's: the origin is the
// corner of the printable area. Every failure is an EPrinter; a document context or
// document that cannot be started because the printing system cannot be reached or
// takes no document now (a printer connection whose server is unreachable, a printer
// gone, access refused, the spooler stopped: the system errors listed in the source)
// is an EPrinterUnavailable.
#pragma once

#include "platform/win32/Win32Api.h"

#include <string>
#include <vector>

#include "platform/PrintDevice.h"

class GdiPrintDevice final : public PrintDevice {
 public:
  GdiPrintDevice();
  ~GdiPrintDevice() override;
  GdiPrintDevice(const GdiPrintDevice&) = delete;
  GdiPrintDevice& operator=(const GdiPrintDevice&) = delete;

  std::vector<std::string> PrinterNames() override;
  int DefaultPrinter() override;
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

  // The selected printer's device settings as a DEVMODEA block (the print dialog opens
  // on them); empty when the printer offers none or none is selected.
  const std::vector<BYTE>& DeviceMode() const { return devmode_; }

 private:
  void LoadPrinters();
  void RequireSelection() const;
  DEVMODEA* Settings();
  const DEVMODEA* SettingsOrNull() const;
  // The context that drawing and measuring go to: the document's while one is open,
  // otherwise the information context of the selected printer and settings.
  HDC Context();
  HDC Document();
  // Makes the font, pen and background mode the device's current ones on dc.
  void Prepare(HDC dc);
  void Unprepare();
  void SettingsChanged();
  void CloseDocument();
  [[noreturn]] void FailOnDocument(const std::string& what);

  bool loaded_ = false;
  std::vector<std::string> names_;
  int default_ = -1;
  int selected_ = -1;
  std::vector<BYTE> devmode_;

  HDC info_ = nullptr;      // information context between documents
  HDC document_ = nullptr;  // the open document's device context
  HDC prepared_ = nullptr;  // the context that font, pen and mode were last put on
  int caps_[128];           // answers of GetDeviceCaps for the settings, -1: not asked yet

  DeviceFont font_;
  HFONT hfont_ = nullptr;
  int bk_mode_ = OPAQUE;
  int pen_width_ = 1;
  HPEN pen_ = nullptr;
  HGDIOBJ stock_font_ = nullptr, stock_pen_ = nullptr;  // to put back before a context goes
};
