/*
 * Wraps a PrintDevice in a TPrinter whose selected printer, copies, orientation and document state
 * map onto device calls, plus a TCanvas that draws through it. The printer list is read once and
 * cached, and an index of -1 is resolved to the system default only when first needed.
 * EnsurePrinterSelected pushes the index and orientation to the device only when they differ from
 * what it last selected, and then marks the canvas font for reselection. Printer() builds one
 * process-wide TPrinter from the installed factory, falling back to a device with no printers.
 */
#include "platform/Printers.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/Exceptions.h"

namespace {

constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";
constexpr const char* kPrinting = "Printing in progress";
constexpr const char* kNotPrinting = "Printer is not currently printing";
constexpr const char* kIndexOutOfRange = "Printer index out of range";

// Printer names compare as the system compares them: letters in either case alike.
bool SameName(const std::string& a, const std::string& b) {
  // The four-iterator std::equal returns false when lengths differ, so "HP" never matches "HP2".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    // Casting to unsigned char keeps tolower defined for bytes above 127; multibyte characters are
    // compared byte by byte.
    return std::tolower(x) == std::tolower(y);
  });
}

// The device of a system without printers: the list is empty, so every use of the
// printer object stops at the default-printer lookup before it reaches the device.
class NoPrinterDevice final : public PrintDevice {
 public:
  std::vector<std::string> PrinterNames() override { return {}; }
  // -1 fails the range check in SelectDefaultPrinter, so every use raises kNoDefaultPrinter there.
  int DefaultPrinter() override { return -1; }
  void SelectPrinter(int) override { Fail(); }
  int Copies() override { Fail(); }
  void SetCopies(int) override { Fail(); }
  void SetOrientation(TPrinterOrientation) override { Fail(); }
  int DeviceCaps(int) override { Fail(); }
  void BeginDoc(const std::string&) override { Fail(); }
  void NewPage() override { Fail(); }
  void EndDoc() override { Fail(); }
  void SelectFont(const DeviceFont&) override { Fail(); }
  TTextMetric TextMetrics() override { Fail(); }
  int TextWidth(const std::string&) override { Fail(); }
  void TextOut(int, int, const std::string&) override { Fail(); }
  void SetBkMode(int) override { Fail(); }
  void SetPenWidth(int) override { Fail(); }
  void MoveTo(int, int) override { Fail(); }
  void LineTo(int, int) override { Fail(); }
  void StretchDraw(const TRect&, const TBitmap&) override { Fail(); }

 private:
  // Any call that does get past the default lookup raises the same message as that lookup.
  [[noreturn]] static void Fail() { throw EPrinter(kNoDefaultPrinter); }
};

PrintDeviceFactory g_factory = nullptr;
std::unique_ptr<TPrinter> g_printer;
// The last page serial handed out, shared by all printer objects: a printer object
// made anew (even at the same address) never repeats one.
std::uint64_t g_last_page_serial = 0;

}  // namespace

int GetDeviceCaps(HDC dc, int index) { return dc->DeviceCaps(index); }

int SetBkMode(HDC dc, int mode) {
  dc->SetBkMode(mode);
  // Reports OPAQUE as the earlier mode whatever mode the device had.
  return OPAQUE;
}

bool GetTextMetrics(HDC dc, TTextMetric& metrics) {
  metrics = dc->TextMetrics();
  return true;
}

// ---- TCanvas ----

TCanvas::TCanvas(TPrinter& printer) : printer_(printer) {
  // A font change only clears the flag; the device sees the new font at the next Handle().
  font_.OnChange = [this] { font_realised_ = false; };
}

HDC TCanvas::Handle() {
  HDC dc = printer_.Handle();
  // Checked after printer_.Handle(), which may select a new printer and invalidate this canvas, so
  // the font is reselected on that printer in the same call.
  if (!font_realised_) {
    dc->SelectFont(DeviceFont{font_.Name(), font_.Height(), font_.Charset(), font_.Style()});
    font_realised_ = true;
  }
  return dc;
}

int TCanvas::TextWidth(const std::string& text) { return Handle()->TextWidth(text); }

void TCanvas::TextOut(int x, int y, const std::string& text) { Handle()->TextOut(x, y, text); }

void TCanvas::MoveTo(int x, int y) { Handle()->MoveTo(x, y); }

void TCanvas::LineTo(int x, int y) {
  HDC dc = Handle();
  // The pen has no change hook here, so its width is pushed before every line.
  dc->SetPenWidth(pen_.Width());
  dc->LineTo(x, y);
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& bitmap) { Handle()->StretchDraw(rect, bitmap); }

// ---- TPrinter ----

TPrinter::TPrinter(std::unique_ptr<PrintDevice> device) : device_(std::move(device)) {}

TPrinter::~TPrinter() = default;

const std::vector<std::string>& TPrinter::Printers() {
  if (!printers_loaded_) {
    // Read once per TPrinter; printers added later are seen only after FreePrinter or
    // ReplacePrinterDevice.
    printers_ = device_->PrinterNames();
    printers_loaded_ = true;
  }
  return printers_;
}

int TPrinter::IndexOfPrinter(const std::string& name) {
  const auto& list = Printers();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (SameName(list[i], name)) return static_cast<int>(i);
  return -1;
}

void TPrinter::CheckPrintersListed() { device_->CheckPrintersListed(); }

void TPrinter::CheckDefaultPrinterKnown() { device_->CheckDefaultPrinterKnown(); }

void TPrinter::CheckPrinting(bool printing) const {
  // CheckPrinting(true) while idle raises kNotPrinting; CheckPrinting(false) during a document
  // raises kPrinting.
  if (printing_ != printing) throw EPrinter(printing ? kNotPrinting : kPrinting);
}

void TPrinter::SelectDefaultPrinter() {
  const int count = static_cast<int>(Printers().size());
  const int index = device_->DefaultPrinter();
  // With an empty list count is 0, so even index 0 from the device is rejected.
  if (index < 0 || index >= count) throw EPrinter(kNoDefaultPrinter);
  printer_index_ = index;
}

int TPrinter::PrinterIndex() {
  if (printer_index_ == -1) SelectDefaultPrinter();
  return printer_index_;
}

void TPrinter::SetPrinterIndex(int index) {
  CheckPrinting(false);
  // For -1 the default is checked to exist, then the index is stored back as -1, so later reads
  // resolve the default again.
  if (index == -1 || printer_index_ == -1)
    SelectDefaultPrinter();
  else if (index < 0 || index >= static_cast<int>(Printers().size()))
    throw EPrinter(kIndexOutOfRange);
  printer_index_ = index;
  // -2 matches no index PrinterIndex returns, so the next device use reselects.
  selected_on_device_ = -2;
}

void TPrinter::EnsurePrinterSelected() {
  const int index = PrinterIndex();
  // Skips the device calls while the same printer stays selected.
  if (index == selected_on_device_) return;
  device_->SelectPrinter(index);
  // The stored orientation is applied to each newly selected printer.
  device_->SetOrientation(orientation_);
  selected_on_device_ = index;
  // The font selected on the old printer does not carry over.
  if (canvas_) canvas_->Invalidate();
}

int TPrinter::Copies() {
  EnsurePrinterSelected();
  return device_->Copies();
}

void TPrinter::SetCopies(int copies) {
  CheckPrinting(false);
  EnsurePrinterSelected();
  device_->SetCopies(copies);
}

void TPrinter::SetOrientation(TPrinterOrientation orientation) {
  CheckPrinting(false);
  EnsurePrinterSelected();
  device_->SetOrientation(orientation);
  // Stored only after the device accepted it; a throwing device leaves orientation_ unchanged.
  orientation_ = orientation;
}

HDC TPrinter::Handle() {
  EnsurePrinterSelected();
  return device_.get();
}

TCanvas& TPrinter::Canvas() {
  // Created on first use with a reference to this printer and destroyed with it.
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

int TPrinter::PageWidth() { return GetDeviceCaps(Handle(), HORZRES); }
int TPrinter::PageHeight() { return GetDeviceCaps(Handle(), VERTRES); }

void TPrinter::BeginDoc() {
  CheckPrinting(false);
  HDC dc = Handle();
  dc->BeginDoc(title_);
  printing_ = true;
  page_number_ = 1;
  // Taken from the shared counter: the first document in the process gets 1, its NewPage 2, and a
  // later document 3.
  page_serial_ = ++g_last_page_serial;
  // A new document needs the font selected again before drawing.
  if (canvas_) canvas_->Invalidate();
}

void TPrinter::NewPage() {
  CheckPrinting(true);
  device_->NewPage();
  ++page_number_;
  page_serial_ = ++g_last_page_serial;
  if (canvas_) canvas_->Invalidate();
}

void TPrinter::EndDoc() {
  CheckPrinting(true);
  // The document is over whether or not the device could finish it.
  printing_ = false;
  page_number_ = 0;
  // Called after the flags are reset, so an exception here still leaves the printer idle.
  device_->EndDoc();
}

// ---- the process-wide object ----

TPrinter& Printer() {
  if (!g_printer) {
    // A factory that returns null also gets the printer-less device.
    std::unique_ptr<PrintDevice> device = g_factory ? g_factory() : nullptr;
    if (!device) device = std::make_unique<NoPrinterDevice>();
    g_printer = std::make_unique<TPrinter>(std::move(device));
  }
  return *g_printer;
}

void SetPrintDeviceFactory(PrintDeviceFactory factory) { g_factory = factory; }

void ReplacePrinterDevice(std::unique_ptr<PrintDevice> device) {
  // References from earlier Printer() or Canvas() calls refer to the destroyed object afterwards.
  g_printer = std::make_unique<TPrinter>(std::move(device));
}

// The next Printer() asks the factory currently installed.
void FreePrinter() { g_printer.reset(); }
