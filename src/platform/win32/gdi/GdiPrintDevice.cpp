#include "platform/win32/gdi/GdiPrintDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/win32/gdi/GdiBackends.h"
#include "platform/win32/SystemErrorText.h"

namespace {

constexpr const char* kIndexOutOfRange = "Printer index out of range";
constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";
constexpr const char* kInvalidPrinter = "Printer selected is not valid";
constexpr const char* kNotSupported = "Operation not supported on selected printer";
constexpr const char* kPrinting = "Printing in progress";
constexpr const char* kNotPrinting = "Printer is not currently printing";

[[noreturn]] void Fail(const std::string& message) { throw EPrinter(message); }

// ": <the system's text>" for the last error, for the end of a message; empty when
// GDI failed without saying why (it often does).
std::string LastErrorReason() {
  const std::string text = SystemErrorText(GetLastError());
  return text.empty() ? "" : ": " + text;
}

// Whether GDI's failure to open a printer's document context or start its document
// shows a printing system that takes no document now, whatever the document: the
// print server of a printer connection cannot be reached or its spooler does not
// answer, the printer is gone, the server refuses us, or the local spooler service is
// stopped. Everything else (out of memory or disk, a driver's own failure, no error
// said at all) is this document's failure.
bool NoDocumentTaken(DWORD error) {
  switch (error) {
    case ERROR_BAD_NETPATH:           // 53: the server's name is not found
    case ERROR_BAD_NET_NAME:          // 67: the share (the printer) is not found
    case ERROR_NETNAME_DELETED:       // 64: the connection went away
    case ERROR_UNEXP_NET_ERR:         // 59
    case ERROR_REM_NOT_LIST:          // 51: the server is not listening
    case ERROR_NETWORK_UNREACHABLE:   // 1231
    case ERROR_HOST_UNREACHABLE:      // 1232
    case ERROR_CONNECTION_REFUSED:    // 1225
    case ERROR_SEM_TIMEOUT:           // 121: the network timed out
    case RPC_S_SERVER_UNAVAILABLE:    // 1722: the server's spooler does not answer
    case RPC_S_SERVER_TOO_BUSY:       // 1723
    case RPC_S_CALL_FAILED:           // 1726
    case ERROR_INVALID_PRINTER_NAME:  // 1801: the printer is gone
    case ERROR_PRINTER_DELETED:       // 1905
    case ERROR_ACCESS_DENIED:         // 5: the server refuses our documents
    case ERROR_SERVICE_NOT_ACTIVE:    // 1062: the spooler service is stopped
      return true;
    default:
      return false;
  }
}

// Raises the failure to open or start a document, as EPrinterUnavailable when the
// printing system took no document (see above).
[[noreturn]] void FailToStart(DWORD error, const std::string& message) {
  if (NoDocumentTaken(error)) throw EPrinterUnavailable(message);
  Fail(message);
}

// A pen of the given width in black; width 0 is GDI's one-pixel cosmetic pen.
HPEN BlackPen(int width) { return CreatePen(PS_SOLID, width, RGB(0, 0, 0)); }

// The 1-bit DIB header of a bitmap whose rows lie top row first: colour 0 (a clear
// bit) black, colour 1 white.
struct MonochromeInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[2];
};

MonochromeInfo MonochromeHeader(const TBitmap& bitmap) {
  MonochromeInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = bitmap.Width();
  info.header.biHeight = -bitmap.Height();  // top-down
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = 2;
  info.colours[0] = RGBQUAD{0, 0, 0, 0};
  info.colours[1] = RGBQUAD{255, 255, 255, 0};
  return info;
}

}  // namespace

GdiPrintDevice::GdiPrintDevice() { std::fill(std::begin(caps_), std::end(caps_), -1); }

GdiPrintDevice::~GdiPrintDevice() {
  if (document_) {
    AbortDoc(document_);
    CloseDocument();
  }
  SettingsChanged();
  if (hfont_) DeleteObject(hfont_);
  if (pen_) DeleteObject(pen_);
}

// ---- printers ----

void GdiPrintDevice::LoadPrinters() {
  if (loaded_) return;
  loaded_ = true;
  constexpr DWORD kWhich = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0, count = 0;
  EnumPrintersA(kWhich, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !EnumPrintersA(kWhich, nullptr, 4, buffer.data(), needed, &needed, &count)) count = 0;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names_.emplace_back(printers[i].pPrinterName);

  char name[MAX_PATH + 1];
  DWORD size = sizeof name;
  if (!GetDefaultPrinterA(name, &size)) return;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (lstrcmpiA(names_[i].c_str(), name) == 0) {
      default_ = static_cast<int>(i);
      break;
    }
}

std::vector<std::string> GdiPrintDevice::PrinterNames() {
  LoadPrinters();
  return names_;
}

int GdiPrintDevice::DefaultPrinter() {
  LoadPrinters();
  return default_;
}

void GdiPrintDevice::RequireSelection() const {
  if (selected_ < 0) Fail(kNoDefaultPrinter);
}

void GdiPrintDevice::SelectPrinter(int index) {
  LoadPrinters();
  if (index < 0 || index >= static_cast<int>(names_.size())) Fail(kIndexOutOfRange);
  if (document_) Fail(kPrinting);
  selected_ = -1;
  devmode_.clear();
  SettingsChanged();

  const std::string& name = names_[index];
  HANDLE handle = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name.c_str()), &handle, nullptr)) Fail(kInvalidPrinter);
  // A printer whose driver keeps no device settings still prints, with its defaults;
  // only the copy count and the orientation are out of reach then.
  const LONG size = DocumentPropertiesA(nullptr, handle, const_cast<char*>(name.c_str()), nullptr, nullptr, 0);
  if (size > 0) {
    devmode_.assign(static_cast<std::size_t>(size), 0);
    auto* settings = reinterpret_cast<DEVMODEA*>(devmode_.data());
    if (DocumentPropertiesA(nullptr, handle, const_cast<char*>(name.c_str()), settings, nullptr, DM_OUT_BUFFER) !=
        IDOK)
      devmode_.clear();
  }
  ClosePrinter(handle);
  selected_ = index;
}

DEVMODEA* GdiPrintDevice::Settings() {
  RequireSelection();
  if (devmode_.empty()) Fail(kNotSupported);
  return reinterpret_cast<DEVMODEA*>(devmode_.data());
}

int GdiPrintDevice::Copies() { return Settings()->dmCopies; }

void GdiPrintDevice::SetCopies(int copies) {
  DEVMODEA* settings = Settings();
  settings->dmCopies = static_cast<short>(copies);  // a 16-bit field: the low bits count
  settings->dmFields |= DM_COPIES;
  SettingsChanged();
}

void GdiPrintDevice::SetOrientation(TPrinterOrientation orientation) {
  RequireSelection();
  if (document_) Fail(kPrinting);
  // The printer object hands its orientation over whenever it selects a printer; one
  // without device settings prints in its own orientation.
  if (devmode_.empty()) return;
  DEVMODEA* settings = Settings();
  settings->dmOrientation = orientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  settings->dmFields |= DM_ORIENTATION;
  SettingsChanged();
}

// The information context answers for the old settings; the next question makes a
// new one.
void GdiPrintDevice::SettingsChanged() {
  std::fill(std::begin(caps_), std::end(caps_), -1);
  if (!info_) return;
  if (prepared_ == info_) Unprepare();
  DeleteDC(info_);
  info_ = nullptr;
}

const DEVMODEA* GdiPrintDevice::SettingsOrNull() const {
  return devmode_.empty() ? nullptr : reinterpret_cast<const DEVMODEA*>(devmode_.data());
}

HDC GdiPrintDevice::Context() {
  RequireSelection();
  if (!document_ && !info_) {
    info_ = CreateICA(nullptr, names_[selected_].c_str(), nullptr, SettingsOrNull());
    if (!info_) Fail(kInvalidPrinter);
  }
  HDC dc = document_ ? document_ : info_;
  Prepare(dc);
  return dc;
}

int GdiPrintDevice::DeviceCaps(int index) {
  HDC dc = Context();
  // The line printer asks for the same few caps several times a line; they change
  // only with the printer and its settings, and a document's context is made from the
  // same settings as the information context.
  const bool cached = index >= 0 && index < static_cast<int>(std::size(caps_));
  if (cached && caps_[index] >= 0) return caps_[index];
  const int answer = GetDeviceCaps(dc, index);
  if (cached) caps_[index] = answer;
  return answer;
}

// ---- documents ----

void GdiPrintDevice::BeginDoc(const std::string& title) {
  RequireSelection();
  if (document_) Fail(kPrinting);
  document_ = CreateDCA(nullptr, names_[selected_].c_str(), nullptr, SettingsOrNull());
  if (!document_) FailToStart(GetLastError(), kInvalidPrinter);
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = title.c_str();
  if (StartDocA(document_, &info) <= 0) {
    const DWORD error = GetLastError();
    const std::string reason = LastErrorReason();
    CloseDocument();
    FailToStart(error, "Cannot start the document on " + names_[selected_] + reason);
  }
  if (StartPage(document_) <= 0) FailOnDocument("Cannot start the first page on ");
}

void GdiPrintDevice::NewPage() {
  HDC dc = Document();
  if (EndPage(dc) <= 0) FailOnDocument("Cannot finish a page on ");
  if (StartPage(dc) <= 0) FailOnDocument("Cannot start a new page on ");
}

void GdiPrintDevice::EndDoc() {
  HDC dc = Document();
  if (EndPage(dc) <= 0) FailOnDocument("Cannot finish the last page on ");
  if (::EndDoc(dc) <= 0) FailOnDocument("Cannot finish the document on ");
  CloseDocument();
}

HDC GdiPrintDevice::Document() {
  if (!document_) Fail(kNotPrinting);
  Prepare(document_);
  return document_;
}

// A document that cannot go on is withdrawn whole: nothing of it reaches the printer.
void GdiPrintDevice::FailOnDocument(const std::string& what) {
  const std::string reason = LastErrorReason();
  AbortDoc(document_);
  CloseDocument();
  Fail(what + names_[selected_] + reason);
}

void GdiPrintDevice::CloseDocument() {
  if (prepared_ == document_) Unprepare();
  DeleteDC(document_);
  document_ = nullptr;
}

// ---- fonts, text and drawing ----

// Font and pen are selected on one context at a time, so that either can be replaced
// (and the old one deleted) by selecting the new one there.
void GdiPrintDevice::Prepare(HDC dc) {
  if (dc == prepared_) return;
  Unprepare();
  if (!hfont_) SelectFont(font_);
  stock_font_ = SelectObject(dc, hfont_);
  if (!pen_) pen_ = BlackPen(pen_width_);
  stock_pen_ = SelectObject(dc, pen_);
  ::SetBkMode(dc, bk_mode_);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  prepared_ = dc;
}

void GdiPrintDevice::Unprepare() {
  if (!prepared_) return;
  SelectObject(prepared_, stock_font_);
  SelectObject(prepared_, stock_pen_);
  prepared_ = nullptr;
}

void GdiPrintDevice::SelectFont(const DeviceFont& font) {
  // The canvas hands the font over again after every change of any of its properties.
  if (hfont_ && font == font_) return;
  LOGFONTA face{};
  face.lfHeight = font.height;
  face.lfWeight = (font.style & fsBold) ? FW_BOLD : FW_NORMAL;
  face.lfItalic = (font.style & fsItalic) ? TRUE : FALSE;
  face.lfUnderline = (font.style & fsUnderline) ? TRUE : FALSE;
  face.lfStrikeOut = (font.style & fsStrikeOut) ? TRUE : FALSE;
  face.lfCharSet = static_cast<BYTE>(font.charset);
  face.lfOutPrecision = OUT_DEFAULT_PRECIS;
  face.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  face.lfQuality = DEFAULT_QUALITY;
  face.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  lstrcpynA(face.lfFaceName, font.name.c_str(), LF_FACESIZE);
  HFONT created = CreateFontIndirectA(&face);
  if (!created) Fail("Cannot create the font " + font.name);
  if (prepared_) SelectObject(prepared_, created);
  if (hfont_) DeleteObject(hfont_);
  hfont_ = created;
  font_ = font;
}

TTextMetric GdiPrintDevice::TextMetrics() {
  TEXTMETRICA metrics;
  if (!GetTextMetricsA(Context(), &metrics)) Fail("Cannot read the font's metrics on " + names_[selected_]);
  TTextMetric result;
  result.tmHeight = metrics.tmHeight;
  result.tmAscent = metrics.tmAscent;
  result.tmDescent = metrics.tmDescent;
  result.tmExternalLeading = metrics.tmExternalLeading;
  return result;
}

int GdiPrintDevice::TextWidth(const std::string& text) {
  SIZE size{};
  if (!GetTextExtentPoint32A(Context(), text.data(), static_cast<int>(text.size()), &size))
    Fail("Cannot measure text on " + names_[selected_]);
  return size.cx;
}

void GdiPrintDevice::TextOut(int x, int y, const std::string& text) {
  if (!TextOutA(Document(), x, y, text.data(), static_cast<int>(text.size())))
    Fail("Cannot print text on " + names_[selected_]);
}

void GdiPrintDevice::SetBkMode(int mode) {
  bk_mode_ = mode;
  if (prepared_) ::SetBkMode(prepared_, mode);
}

void GdiPrintDevice::SetPenWidth(int width) {
  width = std::max(0, width);
  if (pen_ && width == pen_width_) return;
  HPEN created = BlackPen(width);
  if (!created) Fail("Cannot create a pen on " + names_[selected_]);
  if (prepared_) SelectObject(prepared_, created);
  if (pen_) DeleteObject(pen_);
  pen_ = created;
  pen_width_ = width;
}

void GdiPrintDevice::MoveTo(int x, int y) {
  if (!MoveToEx(Document(), x, y, nullptr)) Fail("Cannot draw a line on " + names_[selected_]);
}

void GdiPrintDevice::LineTo(int x, int y) {
  if (!::LineTo(Document(), x, y)) Fail("Cannot draw a line on " + names_[selected_]);
}

void GdiPrintDevice::StretchDraw(const TRect& rect, const TBitmap& bitmap) {
  HDC dc = Document();
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || rect.Width() == 0 || rect.Height() == 0) return;
  const MonochromeInfo info = MonochromeHeader(bitmap);
  const int lines = StretchDIBits(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), 0, 0, bitmap.Width(),
                                  bitmap.Height(), bitmap.ScanLine(0), reinterpret_cast<const BITMAPINFO*>(&info),
                                  DIB_RGB_COLORS, SRCCOPY);
  if (lines == 0 || lines == static_cast<int>(GDI_ERROR))
    Fail("Cannot draw the picture on " + names_[selected_] + LastErrorReason());
}

std::unique_ptr<PrintDevice> MakeGdiPrintDevice() { return std::make_unique<GdiPrintDevice>(); }
