#include "lineprint/LinePrint.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "lineprint/PageGeometry.h"
#include "lineprint/PrintProg.h"
#include "lineprint/TextFit.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/OutOfMemory.h"
#include "platform/SysUtils.h"

namespace {

// Call inside a document operation's catch (...): a printing system that took no
// document is why the document could not begin, go on or end, and its reason (which
// printer, what the system said) is what the report needs. It goes on unchanged rather
// than as the component's own failure, and still as an EPrinter.
void RethrowPrinterUnavailable() {
  try {
    throw;
  } catch (const EPrinterUnavailable&) {
    throw;
  } catch (...) {
  }
}

// Device units between neighbouring table columns.
constexpr int kColumnGap = 30;

int PrinterCaps(int index) { return GetDeviceCaps(Printer().Handle(), index); }

}  // namespace

// ---- construction ----

TLinePrinter::TLinePrinter(TComponent* owner) : TComponent(owner) {
  font_.SetName("Courier New");
  font_.SetSize(10);
  font_.SetStyle(0);
  font_.OnChange = [this] { FontChanged(); };
  SetLineSpacing(lsSingleSpace);
  tab_size_ = 8;
  word_wrap_ = true;
  margin_top_ = PhysicalOffsetY();
  margin_bottom_ = UnprintableBottom();
  margin_left_ = PhysicalOffsetX();
  margin_right_ = UnprintableRight();
}

TLinePrinter::~TLinePrinter() { font_.OnChange = nullptr; }

void TLinePrinter::FontChanged() { UpdateLineHeight(); }

void TLinePrinter::Fire(const TNotifyEvent& handler) {
  if (handler) handler(this);
}

// ---- property writers ----

void TLinePrinter::SetDefaultColWidth(float value) { default_col_width_ = std::max(0.0f, value); }

void TLinePrinter::SetMeasureUnit(TMeasureUnit value) {
  if (value == measure_unit_) return;
  if (ComponentState() & csLoading) {
    measure_unit_ = value;
    return;
  }
  const auto convert = value == muMillimeters ? InchesToMm : MmToInches;
  margin_left_ = convert(MarginLeft());
  margin_top_ = convert(MarginTop());
  margin_right_ = convert(MarginRight());
  margin_bottom_ = convert(MarginBottom());
  border_offset_ = convert(border_offset_);
  SetDefaultColWidth(convert(default_col_width_));
  measure_unit_ = value;
}

void TLinePrinter::SetLineSpacing(TLineSpacing value) {
  line_spacing_ = value;
  UpdateLineHeight();
}

// ---- printer state ----

int TLinePrinter::PageNumber() const {
  try {
    return Printer().PageNumber();
  } catch (...) {
    RethrowOutOfMemory();
    return 1;
  }
}

bool TLinePrinter::Printing() const {
  try {
    return Printer().Printing();
  } catch (...) {
    RethrowOutOfMemory();
    return false;
  }
}

TCanvas& TLinePrinter::Canvas() const { return Printer().Canvas(); }

// ---- conversions and geometry: each call reads the printer afresh ----

int TLinePrinter::HorzToDevice(float value) const { return Geometry().HorzToDevice(value); }
int TLinePrinter::VertToDevice(float value) const { return Geometry().VertToDevice(value); }
float TLinePrinter::DeviceToHorz(int value) const { return Geometry().DeviceToHorz(value); }
float TLinePrinter::DeviceToVert(int value) const { return Geometry().DeviceToVert(value); }

float TLinePrinter::PageWidthUnits() const { return Geometry().PageWidthUnits(); }
float TLinePrinter::PageHeightUnits() const { return Geometry().PageHeightUnits(); }
float TLinePrinter::PhysicalWidthUnits() const { return Geometry().PhysicalWidthUnits(); }
float TLinePrinter::PhysicalHeightUnits() const { return Geometry().PhysicalHeightUnits(); }
float TLinePrinter::PhysicalOffsetX() const { return Geometry().PhysicalOffsetX(); }
float TLinePrinter::PhysicalOffsetY() const { return Geometry().PhysicalOffsetY(); }
float TLinePrinter::UnprintableRight() const { return Geometry().UnprintableRight(); }
float TLinePrinter::UnprintableBottom() const { return Geometry().UnprintableBottom(); }

float TLinePrinter::MarginLeft() const { return Geometry().MarginLeft(margin_left_); }
float TLinePrinter::MarginTop() const { return Geometry().MarginTop(margin_top_); }
float TLinePrinter::MarginRight() const { return Geometry().MarginRight(margin_right_); }
float TLinePrinter::MarginBottom() const { return Geometry().MarginBottom(margin_bottom_); }

int TLinePrinter::LeftOffset() const { return Area().left; }
int TLinePrinter::TopOffset() const { return Area().top; }
int TLinePrinter::RightOffset() const { return Geometry().RightOffset(margin_right_); }
int TLinePrinter::BottomOffset() const { return Geometry().BottomOffset(margin_bottom_); }
int TLinePrinter::PrintableWidth() const { return Area().width; }
int TLinePrinter::PrintableHeight() const { return Area().height; }

PageGeometry TLinePrinter::Geometry() const { return PageGeometry(measure_unit_); }

struct TLinePrinter::AreaMemo {
  std::uint64_t page;                    // the printer's page serial
  TMeasureUnit unit;
  std::array<std::uint32_t, 4> margins;  // bit patterns: a NaN margin equals itself
  TextArea area;
};

TLinePrinter::TextArea TLinePrinter::Area() const {
  // During a document the printer's measures stay as they are until the next page, so
  // the area is worked out once a page and again only when a margin or the unit is
  // written. Outside a document it follows the printer at every call.
  std::uint64_t page = 0;
  try {
    const TPrinter& printer = Printer();
    if (printer.Printing()) page = printer.PageSerial();
  } catch (...) {
    RethrowOutOfMemory();
  }
  const std::array<std::uint32_t, 4> margins = {
      std::bit_cast<std::uint32_t>(margin_left_), std::bit_cast<std::uint32_t>(margin_top_),
      std::bit_cast<std::uint32_t>(margin_right_), std::bit_cast<std::uint32_t>(margin_bottom_)};
  if (page != 0 && area_memo_ && area_memo_->page == page && area_memo_->unit == measure_unit_ &&
      area_memo_->margins == margins)
    return area_memo_->area;
  const PageGeometry geometry = Geometry();
  const TextArea area{geometry.LeftOffset(margin_left_), geometry.TopOffset(margin_top_),
                      geometry.PrintableWidth(margin_left_, margin_right_),
                      geometry.PrintableHeight(margin_top_, margin_bottom_)};
  if (page != 0) area_memo_.reset(new AreaMemo{page, measure_unit_, margins, area});
  return area;
}

// ---- documents ----

void TLinePrinter::BeginDoc() {
  Fire(on_begin_doc_);
  try {
    TPrinter& printer = Printer();
    printer.SetTitle(title_);
    printer.SetOrientation(orientation_);
    printer.BeginDoc();
    UpdateLineHeight();
  } catch (...) {
    RethrowOutOfMemory();
    RethrowPrinterUnavailable();
    throw ELinePrinter("Unable to begin printing.");
  }
  UpdateProgress("Preparing to Print");
  StartPage();
}

void TLinePrinter::EndDoc() {
  try {
    UpdateProgress("Finished Printing");
    try {
      Printer().EndDoc();
    } catch (...) {
      RethrowOutOfMemory();
      RethrowPrinterUnavailable();
      throw ELinePrinter("Unable to finish printing.");
    }
  } catch (...) {
    UpdateProgress("");
    throw;
  }
  UpdateProgress("");
  Fire(on_end_doc_);
}

int TLinePrinter::NewPage() {
  try {
    Printer().NewPage();
  } catch (...) {
    RethrowOutOfMemory();
    RethrowPrinterUnavailable();
    throw ELinePrinter("Unable to print a new page.");
  }
  StartPage();
  return PageNumber();
}

int TLinePrinter::NewLine() {
  current_x_ = 0;
  current_y_ = ClampToInt(std::int64_t{current_y_} + line_height_);
  if (std::int64_t{current_y_} + line_height_ < PrintableHeight())
    ++line_number_;
  else
    NewPage();
  Fire(on_new_line_);
  return line_number_;
}

void TLinePrinter::StartPage() {
  UpdateProgress("Currently Printing");
  DrawFrame();
  current_x_ = 0;
  current_y_ = 0;
  line_number_ = 0;
  Fire(on_new_page_);
  Fire(on_new_line_);
}

void TLinePrinter::UpdateLineHeight() {
  if (!Printing()) return;
  try {
    TFont& font = Canvas().Font();
    font.Assign(font_);
    font.SetPixelsPerInch(PrinterCaps(LOGPIXELSY));
    font.SetSize(font_.Size());
    TTextMetric metrics;
    // Metrics the device cannot give, or a height that is no height, leave the line
    // pitch as it was.
    if (!GetTextMetrics(Canvas().Handle(), metrics)) return;
    const int h = metrics.tmHeight + metrics.tmExternalLeading;
    if (h <= 0) return;
    switch (line_spacing_) {
      case lsHalfSpace: line_height_ = h / 2; break;
      case lsSingleSpace: line_height_ = h; break;
      case lsSingleAndAHalf: line_height_ = ClampToInt(std::int64_t{h} + h / 2); break;
      case lsDoubleSpace: line_height_ = ClampToInt(std::int64_t{h} * 2); break;
    }
  } catch (...) {
    RethrowOutOfMemory();
    // The line pitch stays as it was.
  }
}

void TLinePrinter::UpdateProgress(const std::string& status) {
  if (show_progress_ && Printing()) {
    if (!progress_form_) progress_form_ = new TPrintProgressForm(&Application());
    if (!progress_form_->Visible()) progress_form_->Show();
    if (!status.empty()) progress_form_->lblStatus.SetCaption(status);
    progress_form_->lblTitle.SetCaption(title_);
    progress_form_->lblPageNumber.SetCaption(std::to_string(PageNumber()));
    if (progress_form_->Visible()) progress_form_->Update();
  } else if (progress_form_) {
    if (progress_form_->Visible()) progress_form_->Close();
    delete progress_form_;
    progress_form_ = nullptr;
  }
}

// ---- line output ----

std::size_t TLinePrinter::FitLength(std::string_view text, int width, bool wrap) {
  try {
    return FitPrefixLength(Canvas(), text, width, wrap, measured_);
  } catch (...) {
    RethrowOutOfMemory();
    return text.size();  // a printer that cannot measure: the whole text
  }
}

std::string TLinePrinter::FitText(std::string& text, int width) {
  const std::size_t n = FitLength(text, width, word_wrap_);
  std::string fit = text.substr(0, n);
  text.erase(0, n);
  return fit;
}

void TLinePrinter::WriteLine(std::string_view text) {
  if (text.find('\t') == std::string_view::npos)
    WriteExpanded(text);
  else
    WriteExpanded(ExpandTabs(text, tab_size_));
}

void TLinePrinter::WriteExpanded(std::string_view line) {
  const int width = PrintableWidth();
  // A line far wider than the text area is known to be wider from a prefix: measuring
  // all of a line of millions of characters would cost as much as printing it.
  int w;
  try {
    w = PrefixMeter(Canvas(), line, width, measured_).WholeWidthOrWider();
  } catch (...) {
    RethrowOutOfMemory();
    w = 0;
  }
  // A single character wider than the text area cannot be fitted any further; it is
  // printed as a line of its own rather than fitted again without end.
  if (w > width && line.size() > 1) {
    if (word_wrap_)
      WrapLine(line);
    else
      WriteExpanded(line.substr(0, FitLength(line, width, false)));
    return;
  }
  WriteFitting(line, w);
}

void TLinePrinter::WrapLine(std::string_view text) {
  for (std::size_t done = 0; done < text.size();) {
    const std::string_view rest = text.substr(done);
    std::size_t n = FitLength(rest, PrintableWidth(), word_wrap_);
    std::string_view chunk = rest.substr(0, n);
    if (n < rest.size()) {
      if (IsBreakPoint(rest[n])) {
        ++n;  // the break point after the chunk goes with it, unprinted
      } else {
        chunk = chunk.substr(0, CutAtLastSpaceLength(chunk));
        n = chunk.size();
      }
    }
    WriteExpanded(chunk);
    done += n;
  }
}

void TLinePrinter::WriteFitting(std::string_view line, int width) {
  if (std::int64_t{current_y_} + line_height_ >= PrintableHeight()) NewPage();
  const TextArea area = Area();
  const int free_space = area.width - width;
  if (free_space < 0)
    current_x_ = 0;
  else if (alignment_ == taRightJustify)
    current_x_ = free_space;
  else if (alignment_ == taCenter)
    current_x_ = free_space / 2;
  else
    current_x_ = 0;
  try {
    SetBkMode(Canvas().Handle(), TRANSPARENT);
    drawn_.assign(line);
    Canvas().TextOut(area.left + current_x_, area.top + current_y_, drawn_);
  } catch (...) {
    RethrowOutOfMemory();
    // Nothing is reported; the line still advances.
  }
  NewLine();
}

// ---- table rows ----

struct TLinePrinter::Column {
  TAlignment alignment;
  int width;
};

std::vector<TLinePrinter::Column> TLinePrinter::ColumnLayout() {
  TStringList specs;
  SplitCells(table_format_, specs);
  std::vector<Column> columns;
  std::int64_t sum = 0;
  int filler = -1;
  for (int i = 0; i < specs.Count(); ++i) {
    TAlignment alignment;
    float width;
    ParseColumnSpec(specs[i], default_col_width_, alignment, width);
    const int device_width = HorzToDevice(width);
    sum += device_width;
    if (device_width == 0 && filler < 0) filler = i;
    columns.push_back(Column{alignment, device_width});
  }
  if (filler >= 0)
    columns[static_cast<std::size_t>(filler)].width =
        ClampToInt(PrintableWidth() - sum - std::int64_t{specs.Count() - 1} * kColumnGap);
  // A column with no room left (a negative width, or a filler squeezed out by the
  // others) is printed as a zero-width column.
  for (Column& column : columns) column.width = std::max(0, column.width);
  return columns;
}

void TLinePrinter::WriteRow(const std::string& text) { WriteRowWith(text, false); }

void TLinePrinter::WriteRowWith(const std::string& text, bool frame_row) {
  const std::vector<Column> columns = ColumnLayout();
  std::string row = text;
  TStringList cells;
  for (;;) {
    SplitCells(row, cells);
    std::string continuation;
    current_x_ = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      std::string cell = static_cast<int>(i) < cells.Count() ? cells[static_cast<int>(i)] : std::string();
      if (cell.find("$(") != std::string::npos) cell = ExpandMacros(cell);
      const std::string fit = FitText(cell, columns[i].width);
      continuation += cell;
      continuation += '|';
      DrawCell(fit, columns[i]);
      current_x_ = ClampToInt(std::int64_t{current_x_} + columns[i].width + kColumnGap);
    }
    if (current_y_ >= 0 && current_y_ < PrintableHeight()) NewLine();
    // Asked after every pass: a handler of the pass's new line may have changed it.
    if (frame_row || !word_wrap_ || continuation.find_first_not_of('|') == std::string::npos) return;
    row = std::move(continuation);
  }
}

void TLinePrinter::DrawCell(const std::string& fit, const Column& column) {
  try {
    int offset = 0;
    if (column.alignment == taRightJustify)
      offset = column.width - Canvas().TextWidth(fit);
    else if (column.alignment == taCenter)
      offset = (column.width - Canvas().TextWidth(fit)) / 2;
    SetBkMode(Canvas().Handle(), TRANSPARENT);
    const PageGeometry geometry = Geometry();
    // A column far beyond the page (a width that saturated) must stay beyond it, not
    // wrap round to the left of the page.
    const int x = ClampToInt(std::int64_t{geometry.LeftOffset(margin_left_)} + current_x_ + offset);
    Canvas().TextOut(x, geometry.TopOffset(margin_top_) + current_y_, fit);
  } catch (const EPrinter&) {
    // The row goes on without this cell.
  }
}

std::string TLinePrinter::ExpandMacros(const std::string& text) {
  const TDateTime now = Now();
  std::string result = ReplaceMacro("$(LINE)", std::to_string(line_number_), text);
  result = ReplaceMacro("$(PAGE)", std::to_string(PageNumber()), result);
  result = ReplaceMacro("$(DATE)", FormatDateTime("ddddd", now), result);
  result = ReplaceMacro("$(TIME)", FormatDateTime("tt", now), result);
  return ReplaceMacro("$(TITLE)", title_, result);
}

// ---- page frame ----

void TLinePrinter::DrawFrame() {
  DrawBorders();
  DrawHeaderAndFooter();
}

float TLinePrinter::FrameOffset() const { return std::max(0.0f, border_offset_); }

void TLinePrinter::DrawBorders() {
  try {
    TCanvas& canvas = Canvas();
    const TextArea area = Area();
    const int left = area.left, top = area.top, right = left + area.width, bottom = top + area.height;
    canvas.Pen().SetWidth(PrinterCaps(LOGPIXELSY) / 300 * 2);
    const int oy = VertToDevice(FrameOffset());
    if (page_borders_.Contains(pbTop)) {
      canvas.MoveTo(left - oy, top - oy);
      canvas.LineTo(right + oy, top - oy);
    }
    if (page_borders_.Contains(pbBottom)) {
      canvas.MoveTo(left - oy, bottom + oy);
      canvas.LineTo(right + oy, bottom + oy);
    }
    canvas.Pen().SetWidth(PrinterCaps(LOGPIXELSX) / 300 * 2);
    const int ox = HorzToDevice(FrameOffset());
    if (page_borders_.Contains(pbLeft)) {
      canvas.MoveTo(left - ox, top - ox);
      canvas.LineTo(left - ox, bottom + ox);
    }
    if (page_borders_.Contains(pbRight)) {
      canvas.MoveTo(right + ox, top - ox);
      canvas.LineTo(right + ox, bottom + ox);
    }
  } catch (...) {
    RethrowOutOfMemory();
    // The lines not yet drawn are left out; the header and footer still print.
  }
}

void TLinePrinter::DrawHeaderAndFooter() {
  const std::string saved_format = table_format_;
  try {
    const int o = VertToDevice(FrameOffset());
    // Header and footer rows print in one pass: text wider than its columns is cut to
    // them rather than continued over itself at the same height.
    if (!header_.empty()) {
      current_y_ = ClampToInt(-std::int64_t{o} - line_height_);
      current_x_ = 0;
      table_format_ = header_format_;
      if (std::int64_t{TopOffset()} + current_y_ >= 0) WriteRowWith(header_, true);
    }
    if (!footer_.empty()) {
      current_y_ = ClampToInt(std::int64_t{o} + PrintableHeight());
      current_x_ = 0;
      table_format_ = footer_format_;
      if (std::int64_t{TopOffset()} + current_y_ <= Printer().PageHeight()) WriteRowWith(footer_, true);
    }
  } catch (...) {
    table_format_ = saved_format;
    throw;
  }
  table_format_ = saved_format;
}
