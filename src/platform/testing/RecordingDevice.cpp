/*
 * Implements the recording printer device. Each operation first passes through Enter, which may
 * throw an injected failure, then updates the device state and appends a line to the log.
 * Documents and their pages collect in documents_, and open_ marks whether the last document still
 * takes drawing; drawing calls reach the page through CurrentPage. The orientation set before
 * BeginDoc is stored in the document and, through DeviceCaps, swaps the axes of every size,
 * resolution and offset.
 */
#include "platform/testing/RecordingDevice.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Printers.h"

namespace {

std::string Num(int v) { return std::to_string(v); }

}  // namespace

const char* OpName(RecordingDevice::Op op) {
  using Op = RecordingDevice::Op;
  switch (op) {
    case Op::SelectPrinter: return "SelectPrinter";
    case Op::Copies: return "Copies";
    case Op::SetCopies: return "SetCopies";
    case Op::SetOrientation: return "SetOrientation";
    case Op::DeviceCaps: return "DeviceCaps";
    case Op::BeginDoc: return "BeginDoc";
    case Op::NewPage: return "NewPage";
    case Op::EndDoc: return "EndDoc";
    case Op::SelectFont: return "SelectFont";
    case Op::TextMetrics: return "TextMetrics";
    case Op::TextWidth: return "TextWidth";
    case Op::TextOut: return "TextOut";
    case Op::SetBkMode: return "SetBkMode";
    case Op::SetPenWidth: return "SetPenWidth";
    case Op::MoveTo: return "MoveTo";
    case Op::LineTo: return "LineTo";
    case Op::StretchDraw: return "StretchDraw";
  }
  return "?";
}

RecordingDevice::RecordingDevice(RecordingDeviceConfig config) : config_(std::move(config)) {}

// Replaces any earlier rule for the same op; the rule stays until ClearFailures.
void RecordingDevice::FailOn(Op op, int skip, FailWith kind) { failures_[op] = Failure{skip, kind}; }

// Runs first in every operation, so an injected failure leaves the state and the log untouched.
// Example: FailOn(Op::NewPage, 2) lets two NewPage calls pass; the third and every later one
// throws, because skip stays at 0.
void RecordingDevice::Enter(Op op) {
  auto it = failures_.find(op);
  if (it == failures_.end()) return;
  if (it->second.skip > 0) {
    --it->second.skip;
    return;
  }
  const std::string message = std::string("Injected failure in ") + OpName(op);
  if (it->second.kind == FailWith::StdRuntimeError) throw std::runtime_error(message);
  if (it->second.kind == FailWith::OutOfMemory) throw std::bad_alloc();
  if (it->second.kind == FailWith::Unavailable) throw EPrinterUnavailable(message);
  throw EPrinter(message);
}

// Throws EPrinter unless a document is open, so drawing after EndDoc or before any BeginDoc fails;
// BeginDoc always adds a first page.
RecordingDevice::Page& RecordingDevice::CurrentPage() {
  if (!open_ || documents_.empty() || documents_.back().pages.empty())
    throw EPrinter("Recording device: no page is open");
  return documents_.back().pages.back();
}

std::vector<std::string> RecordingDevice::PrinterNames() { return config_.printers; }

int RecordingDevice::DefaultPrinter() { return config_.default_printer; }

void RecordingDevice::CheckPrintersListed() {
  if (!config_.unlisted.empty()) throw EPrinterUnavailable(config_.unlisted);
}

void RecordingDevice::CheckDefaultPrinterKnown() {
  // Raises only when default_unknown is set, and uses the unlisted text as its message.
  if (config_.default_unknown) throw EPrinterUnavailable(config_.unlisted);
}

void RecordingDevice::SelectPrinter(int index) {
  Enter(Op::SelectPrinter);
  selected_ = index;
  Record("SelectPrinter " + config_.printers.at(static_cast<std::size_t>(index)));
}

int RecordingDevice::Copies() {
  Enter(Op::Copies);
  if (!config_.has_device_settings) throw EPrinter("Operation not supported on selected printer");
  return config_.copies;
}

void RecordingDevice::SetCopies(int copies) {
  Enter(Op::SetCopies);
  if (!config_.has_device_settings) throw EPrinter("Operation not supported on selected printer");
  config_.copies = static_cast<short>(copies);  // the device settings hold 16 bits
  // Example: 70000 copies are kept and logged as 4464, the low 16 bits.
  Record("Copies " + Num(config_.copies));
}

void RecordingDevice::SetOrientation(TPrinterOrientation orientation) {
  Enter(Op::SetOrientation);
  orientation_ = orientation;
  Record(orientation == poLandscape ? "Orientation landscape" : "Orientation portrait");
}

int RecordingDevice::DeviceCaps(int index) {
  Enter(Op::DeviceCaps);
  // Landscape swaps every pair. With the default config, HORZRES gives 3150 and LOGPIXELSX gives
  // dpi_y; any other index gives 0.
  const bool landscape = orientation_ == poLandscape;
  const RecordingDeviceConfig& c = config_;
  switch (index) {
    case HORZRES: return landscape ? c.page_height : c.page_width;
    case VERTRES: return landscape ? c.page_width : c.page_height;
    case LOGPIXELSX: return landscape ? c.dpi_y : c.dpi_x;
    case LOGPIXELSY: return landscape ? c.dpi_x : c.dpi_y;
    case PHYSICALWIDTH: return landscape ? c.physical_height : c.physical_width;
    case PHYSICALHEIGHT: return landscape ? c.physical_width : c.physical_height;
    case PHYSICALOFFSETX: return landscape ? c.offset_y : c.offset_x;
    case PHYSICALOFFSETY: return landscape ? c.offset_x : c.offset_y;
    default: return 0;
  }
}

// Copies, orientation and printer are taken as they are now, so later SetCopies or SetOrientation
// calls do not change this document; with no printer selected, the printer name is empty.
void RecordingDevice::BeginDoc(const std::string& title) {
  Enter(Op::BeginDoc);
  Document doc;
  doc.title = title;
  doc.printer = selected_ >= 0 ? config_.printers.at(static_cast<std::size_t>(selected_)) : "";
  doc.copies = config_.copies;
  doc.orientation = orientation_;
  doc.pages.emplace_back();
  documents_.push_back(std::move(doc));
  open_ = true;
  Record("BeginDoc " + title);
}

void RecordingDevice::NewPage() {
  Enter(Op::NewPage);
  if (!open_) throw EPrinter("Recording device: no document is open");
  documents_.back().pages.emplace_back();
  Record("NewPage");
}

void RecordingDevice::EndDoc() {
  Enter(Op::EndDoc);
  if (!open_) throw EPrinter("Recording device: no document is open");
  // The document stays in documents_, marked ended; later drawing fails in CurrentPage.
  open_ = false;
  documents_.back().ended = true;
  Record("EndDoc");
}

void RecordingDevice::SelectFont(const DeviceFont& font) {
  Enter(Op::SelectFont);
  font_ = font;
  Record("Font " + font.name + " " + Num(font.height) + " " + Num(font.charset) + " " + Num(static_cast<int>(font.style)));
}

TTextMetric RecordingDevice::TextMetrics() {
  Enter(Op::TextMetrics);
  return config_.metrics;
}

// Width is fixed per byte: 'hello' at char_width 25 measures 125, and a multibyte character counts
// once for each of its bytes.
int RecordingDevice::TextWidth(const std::string& text) {
  Enter(Op::TextWidth);
  measured_.push_back(text);
  return static_cast<int>(text.size()) * config_.char_width;
}

void RecordingDevice::TextOut(int x, int y, const std::string& text) {
  Enter(Op::TextOut);
  // Each text keeps the font that is selected when it is drawn.
  CurrentPage().texts.push_back(Text{x, y, text, font_});
  Record("TextOut " + Num(x) + " " + Num(y) + " " + text);
}

// The background mode and the pen width are stored without a log line; the pen width shows up in
// later LineTo records.
void RecordingDevice::SetBkMode(int mode) {
  Enter(Op::SetBkMode);
  bk_mode_ = mode;
}

void RecordingDevice::SetPenWidth(int width) {
  Enter(Op::SetPenWidth);
  pen_width_ = width;
}

void RecordingDevice::MoveTo(int x, int y) {
  Enter(Op::MoveTo);
  pen_x_ = x;
  pen_y_ = y;
  Record("MoveTo " + Num(x) + " " + Num(y));
}

void RecordingDevice::LineTo(int x, int y) {
  Enter(Op::LineTo);
  // The line starts at the pen position left by MoveTo or the previous LineTo, and the pen then
  // moves to its end, so successive LineTo calls draw a connected path.
  CurrentPage().lines.push_back(Line{pen_x_, pen_y_, x, y, pen_width_});
  Record("LineTo " + Num(x) + " " + Num(y) + " pen " + Num(pen_width_));
  pen_x_ = x;
  pen_y_ = y;
}

void RecordingDevice::StretchDraw(const TRect& rect, const TBitmap& bitmap) {
  Enter(Op::StretchDraw);
  // Only the bitmap's size is kept, not its pixels.
  CurrentPage().draws.push_back(Draw{rect, bitmap.Width(), bitmap.Height()});
  Record("StretchDraw " + Num(rect.Left) + " " + Num(rect.Top) + " " + Num(rect.Right) + " " + Num(rect.Bottom) + " " +
         Num(bitmap.Width()) + "x" + Num(bitmap.Height()));
}

RecordingDevice& InstallRecordingDevice(RecordingDeviceConfig config) {
  // The reference is taken before ownership passes to the printer object.
  auto device = std::make_unique<RecordingDevice>(std::move(config));
  RecordingDevice& ref = *device;
  ReplacePrinterDevice(std::move(device));
  return ref;
}
