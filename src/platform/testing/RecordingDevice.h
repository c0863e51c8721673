// A deterministic printer for tests: configurable resolution, paper and unprintable
// strips, a fixed-pitch font (every byte is char_width device units wide), failure
// injection at every operation, and a record of every document, page and drawing.
//
// Install it with InstallRecordingDevice(); the printer object owns it, the test keeps
// the returned reference (valid until the printer object is replaced or freed).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/PrintDevice.h"

struct RecordingDeviceConfig {
  std::vector<std::string> printers = {"Recorder"};
  int default_printer = 0;  // -1: the system has no default printer
  // Portrait page in device pixels; landscape swaps both axes.
  int dpi_x = 300, dpi_y = 300;
  int physical_width = 2550, physical_height = 3300;  // US Letter at 300 dpi
  int offset_x = 75, offset_y = 75;                   // left and top unprintable strips
  int page_width = 2400, page_height = 3150;          // printable area
  int char_width = 25;
  TTextMetric metrics{48, 35, 13, 0};
  int copies = 1;
  bool has_device_settings = true;  // false: Copies fails as unsupported
  // Not empty: the printing system did not answer, so `printers` lacks its printers
  // (CheckPrintersListed raises EPrinterUnavailable with this text); with
  // `default_unknown`, so does CheckDefaultPrinterKnown.
  std::string unlisted;
  bool default_unknown = false;
};

class RecordingDevice final : public PrintDevice {
 public:
  enum class Op {
    SelectPrinter, Copies, SetCopies, SetOrientation, DeviceCaps, BeginDoc, NewPage, EndDoc,
    SelectFont, TextMetrics, TextWidth, TextOut, SetBkMode, SetPenWidth, MoveTo, LineTo, StretchDraw
  };
  // Unavailable: EPrinterUnavailable, as a printing system that took no document.
  enum class FailWith { EPrinterError, StdRuntimeError, OutOfMemory, Unavailable };

  struct Text { int x, y; std::string text; DeviceFont font; };
  struct Line { int x1, y1, x2, y2, pen_width; };
  struct Draw { TRect rect; int bitmap_width, bitmap_height; };
  struct Page {
    std::vector<Text> texts;
    std::vector<Line> lines;
    std::vector<Draw> draws;
  };
  struct Document {
    std::string title;
    std::string printer;
    int copies = 0;
    TPrinterOrientation orientation = poPortrait;
    std::vector<Page> pages;
    bool ended = false;
  };

  explicit RecordingDevice(RecordingDeviceConfig config = {});

  // The next calls of op fail: after `skip` successful calls, every call throws
  // (EPrinter "Injected failure in <op>", std::runtime_error, std::bad_alloc, or
  // EPrinterUnavailable "Injected failure in <op>").
  void FailOn(Op op, int skip = 0, FailWith kind = FailWith::EPrinterError);
  void ClearFailures() { failures_.clear(); }

  RecordingDeviceConfig& Config() { return config_; }
  const std::vector<Document>& Documents() const { return documents_; }
  // Everything that happened, one line per operation, e.g. "TextOut 225 225 hello".
  const std::vector<std::string>& Log() const { return log_; }
  // Every string that TextWidth measured, in order.
  const std::vector<std::string>& Measured() const { return measured_; }
  void ClearMeasured() { measured_.clear(); }
  int BkMode() const { return bk_mode_; }
  const DeviceFont& SelectedFont() const { return font_; }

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

 private:
  struct Failure { int skip; FailWith kind; };
  void Enter(Op op);
  Page& CurrentPage();
  void Record(std::string line) { log_.push_back(std::move(line)); }

  RecordingDeviceConfig config_;
  std::map<Op, Failure> failures_;
  std::vector<Document> documents_;
  std::vector<std::string> log_;
  std::vector<std::string> measured_;
  int selected_ = -1;
  TPrinterOrientation orientation_ = poPortrait;
  DeviceFont font_;
  int pen_width_ = 1;
  int bk_mode_ = OPAQUE;
  int pen_x_ = 0, pen_y_ = 0;
  bool open_ = false;
};

const char* OpName(RecordingDevice::Op op);

// Replaces the process-wide printer object with one over a new recording device.
RecordingDevice& InstallRecordingDevice(RecordingDeviceConfig config = {});
