// TLinePrinter: a non-visual component that prints lines of text and table rows on the
// process-wide printer object, with margins in inches or millimetres, line spacing,
// tab expansion, alignment, word wrap, headers, footers, borders and page events.
//
// Lengths that the user sets (margins, BorderOffset, DefaultColWidth) are floats in the
// unit that MeasureUnit names. Device units are printer pixels on the printer canvas,
// whose origin is the top-left corner of the printable area. Text is a byte string in
// the ANSI code page.
//
// The component keeps no document state of its own: whether a document is open and the
// page number are always asked of Printer(). Every geometry query is asked afresh, but
// the text area (LeftOffset, TopOffset, PrintableWidth, PrintableHeight) is worked out
// once a page while a document is open: the printer cannot change during one.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lineprint/LineText.h"
#include "lineprint/Units.h"
#include "platform/Classes.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Printers.h"

class PageGeometry;
class TPrintProgressForm;

enum TLineSpacing : unsigned char { lsHalfSpace, lsSingleSpace, lsSingleAndAHalf, lsDoubleSpace };

enum TPageBorderStyle : unsigned char { pbTop, pbBottom, pbLeft, pbRight };

// A set of border lines held in one byte: bit 0 pbTop, bit 1 pbBottom, bit 2 pbLeft,
// bit 3 pbRight.
class TPageBorders {
 public:
  constexpr TPageBorders() = default;
  constexpr TPageBorders(std::initializer_list<TPageBorderStyle> styles) {
    for (TPageBorderStyle s : styles) bits_ = static_cast<unsigned char>(bits_ | Bit(s));
  }
  static constexpr TPageBorders FromByte(unsigned char bits) {
    TPageBorders b;
    b.bits_ = static_cast<unsigned char>(bits & 0x0F);
    return b;
  }
  constexpr unsigned char Byte() const { return bits_; }
  constexpr bool Contains(TPageBorderStyle s) const { return (bits_ & Bit(s)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool operator==(const TPageBorders&) const = default;

 private:
  static constexpr unsigned char Bit(TPageBorderStyle s) { return static_cast<unsigned char>(1u << s); }
  unsigned char bits_ = 0;
};

// Raised by the document operations in place of the printer's own failure, with one of
// the fixed messages "Unable to begin printing.", "Unable to finish printing." and
// "Unable to print a new page.". Two failures pass through unchanged instead: running
// out of memory, and EPrinterUnavailable (the printing system took no document), whose
// reason names the printer and what its system said.
KESTRIN_DECLARE_EXCEPTION(ELinePrinter, EPrinter);

class TLinePrinter : public TComponent {
 public:
  // Margins start equal to the printer's unprintable strips (in inches); Font is
  // "Courier New" 10 pt. To restore saved settings, bracket the writes with
  // BeginLoading()/EndLoading(): MeasureUnit written then converts nothing, and the
  // lengths are taken as written.
  explicit TLinePrinter(TComponent* owner);
  // Frees Font and Lines only: an open document stays open, the progress window stays.
  ~TLinePrinter() override;
  TLinePrinter(const TLinePrinter&) = delete;
  TLinePrinter& operator=(const TLinePrinter&) = delete;

  // ---- published properties ----

  // Reading clamps the stored margin between the unprintable strip on its side and the
  // far edge of the printable area; writing stores the value unclamped.
  float MarginLeft() const;
  void SetMarginLeft(float value) { margin_left_ = value; }
  float MarginTop() const;
  void SetMarginTop(float value) { margin_top_ = value; }
  float MarginRight() const;
  void SetMarginRight(float value) { margin_right_ = value; }
  float MarginBottom() const;
  void SetMarginBottom(float value) { margin_bottom_ = value; }

  const std::string& HeaderFormat() const { return header_format_; }
  void SetHeaderFormat(const std::string& value) { header_format_ = value; }
  const std::string& FooterFormat() const { return footer_format_; }
  void SetFooterFormat(const std::string& value) { footer_format_ = value; }
  const std::string& TableFormat() const { return table_format_; }
  void SetTableFormat(const std::string& value) { table_format_ = value; }
  const std::string& Header() const { return header_; }
  void SetHeader(const std::string& value) { header_ = value; }
  const std::string& Footer() const { return footer_; }
  void SetFooter(const std::string& value) { footer_ = value; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& value) { title_ = value; }

  // A text store for the caller; the component never reads it.
  TStrings& Lines() { return lines_; }
  void SetLines(const TStrings& value) { lines_.Assign(value); }

  // The font of all output. Every change (also through the reference) updates the line
  // height while a document is open.
  TFont& Font() { return font_; }
  void SetFont(const TFont& value) { font_.Assign(value); }

  // Never negative: a negative value is stored as 0.
  float DefaultColWidth() const { return default_col_width_; }
  void SetDefaultColWidth(float value);

  // Handed to the printer when a document starts.
  TPrinterOrientation Orientation() const { return orientation_; }
  void SetOrientation(TPrinterOrientation value) { orientation_ = value; }

  // Changing the unit converts the margins (as read, clamped), BorderOffset and
  // DefaultColWidth, except while loading.
  TMeasureUnit MeasureUnit() const { return measure_unit_; }
  void SetMeasureUnit(TMeasureUnit value);

  TLineSpacing LineSpacing() const { return line_spacing_; }
  void SetLineSpacing(TLineSpacing value);

  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value) { word_wrap_ = value; }
  int TabSize() const { return tab_size_; }
  void SetTabSize(int value) { tab_size_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; }
  bool ShowProgress() const { return show_progress_; }
  void SetShowProgress(bool value) { show_progress_ = value; }
  TPageBorders PageBorders() const { return page_borders_; }
  void SetPageBorders(TPageBorders value) { page_borders_ = value; }
  float BorderOffset() const { return border_offset_; }
  void SetBorderOffset(float value) { border_offset_ = value; }

  // Events, called with this component as sender and only when assigned. OnAbortDoc is
  // kept but never called: the component has no abort operation.
  const TNotifyEvent& OnAbortDoc() const { return on_abort_doc_; }
  void SetOnAbortDoc(TNotifyEvent handler) { on_abort_doc_ = std::move(handler); }
  const TNotifyEvent& OnBeginDoc() const { return on_begin_doc_; }
  void SetOnBeginDoc(TNotifyEvent handler) { on_begin_doc_ = std::move(handler); }
  const TNotifyEvent& OnEndDoc() const { return on_end_doc_; }
  void SetOnEndDoc(TNotifyEvent handler) { on_end_doc_ = std::move(handler); }
  const TNotifyEvent& OnNewLine() const { return on_new_line_; }
  void SetOnNewLine(TNotifyEvent handler) { on_new_line_ = std::move(handler); }
  const TNotifyEvent& OnNewPage() const { return on_new_page_; }
  void SetOnNewPage(TNotifyEvent handler) { on_new_page_ = std::move(handler); }

  // ---- printer state ----

  // The printer's page number (0 while no document is open); 1 when it cannot be asked.
  int PageNumber() const;
  // Whether the printer has a document open; false when it cannot be asked.
  bool Printing() const;
  // The printer's canvas; a printer failure passes to the caller.
  TCanvas& Canvas() const;

  // ---- documents ----

  // OnBeginDoc, then opens the printer's document (ELinePrinter "Unable to begin
  // printing." on failure) and starts the first page.
  void BeginDoc();
  // Ends the document (ELinePrinter "Unable to finish printing." on failure, then
  // OnEndDoc is not called), removes the progress window, then OnEndDoc.
  void EndDoc();
  // Starts a new page (ELinePrinter "Unable to print a new page." on failure); returns
  // the number of the page just started.
  int NewPage();
  // Advances one line, starting a new page when the next line would reach the bottom of
  // the text area; returns LineNumber after the advance.
  int NewLine();

  // ---- output ----

  // Prints one logical line: tabs expanded, aligned, wrapped or cut to the text area.
  void WriteLine(std::string_view text);
  // Prints one table row: cells separated by "|", laid out by TableFormat, macros
  // "$(LINE)", "$(PAGE)", "$(DATE)", "$(TIME)", "$(TITLE)" expanded.
  void WriteRow(const std::string& text);

  // ---- conversions (current MeasureUnit <-> device units) ----

  // Rounded to nearest, ties to even; 300 pixels per inch when the printer cannot be
  // asked. A result beyond the int range saturates at INT_MIN / INT_MAX; NaN gives 0.
  int HorzToDevice(float value) const;
  int VertToDevice(float value) const;
  // Divides by 300 when the printer cannot be asked or reports a resolution of 0.
  float DeviceToHorz(int value) const;
  float DeviceToVert(int value) const;

  // ---- page geometry (never fails; falls back to fixed values) ----

  float PageWidthUnits() const;       // printable width
  float PageHeightUnits() const;      // printable height
  float PhysicalWidthUnits() const;   // paper width
  float PhysicalHeightUnits() const;  // paper height
  float PhysicalOffsetX() const;      // left unprintable strip
  float PhysicalOffsetY() const;      // top unprintable strip
  float UnprintableRight() const;
  float UnprintableBottom() const;
  // The text area in device units, on the printer canvas.
  int LeftOffset() const;
  int TopOffset() const;
  int RightOffset() const;
  int BottomOffset() const;
  int PrintableWidth() const;   // never negative
  int PrintableHeight() const;  // never negative

  // ---- page position (device units, offsets from the text area's top-left) ----

  int CurrentX() const { return current_x_; }
  int CurrentY() const { return current_y_; }
  int LineNumber() const { return line_number_; }
  int LineHeight() const { return line_height_; }
  TPrintProgressForm* ProgressForm() const { return progress_form_; }

  // ---- building blocks, public so that their rules can be checked one by one ----

  // The longest prefix of text that fits width (whole words while WordWrap is on, at
  // least one character); the prefix is removed from text. A measuring failure makes
  // the whole text the fit.
  std::string FitText(std::string& text, int width);
  // Replaces the five macros, in the order LINE, PAGE, DATE, TIME, TITLE.
  std::string ExpandMacros(const std::string& text);
  // Recomputes LineHeight from the printer font's metrics and LineSpacing; does
  // nothing while no document is open, and keeps the old value on any failure.
  void UpdateLineHeight();
  // Creates, shows and fills the progress window while ShowProgress and Printing hold;
  // otherwise closes and frees it. An empty status keeps the status text shown.
  void UpdateProgress(const std::string& status);

 private:
  struct Column;
  // The text area on the canvas, from one reading of the printer.
  struct TextArea {
    int left, top, width, height;
  };
  PageGeometry Geometry() const;
  // The text area: asked of the printer once a page while a document is open (lines
  // ask for it several times each), at every call otherwise.
  TextArea Area() const;
  std::size_t FitLength(std::string_view text, int width, bool wrap);
  // WriteLine after the tabs are expanded, for the line and for each piece of it.
  void WriteExpanded(std::string_view line);
  void WrapLine(std::string_view text);
  void WriteFitting(std::string_view line, int width);
  std::vector<Column> ColumnLayout();
  // A frame row (header or footer) prints in one pass; a body row goes on while
  // WordWrap is on and text is left.
  void WriteRowWith(const std::string& text, bool frame_row);
  void DrawCell(const std::string& fit, const Column& column);
  void StartPage();
  void DrawFrame();
  float FrameOffset() const;
  void DrawBorders();
  void DrawHeaderAndFooter();
  void FontChanged();
  void Fire(const TNotifyEvent& handler);

  // Stored margins, unclamped, in the current unit.
  float margin_top_ = 0, margin_bottom_ = 0, margin_left_ = 0, margin_right_ = 0;
  struct AreaMemo;
  mutable std::unique_ptr<AreaMemo> area_memo_;  // the current page's text area and what it came from
  std::string header_format_, footer_format_, table_format_, header_, footer_, title_;
  TStringList lines_;
  TFont font_;
  float default_col_width_ = 0;
  TPrinterOrientation orientation_ = poPortrait;
  TMeasureUnit measure_unit_ = muInches;
  TLineSpacing line_spacing_ = lsSingleSpace;
  bool word_wrap_ = true;
  int tab_size_ = 8;
  TAlignment alignment_ = taLeftJustify;
  bool show_progress_ = false;
  TPageBorders page_borders_;
  float border_offset_ = 0;
  TNotifyEvent on_abort_doc_, on_begin_doc_, on_end_doc_, on_new_line_, on_new_page_;
  TPrintProgressForm* progress_form_ = nullptr;
  int line_number_ = 0;
  int line_height_ = 0;
  int current_x_ = 0;
  int current_y_ = 0;
  // The strings that the canvas measures and draws, kept between lines so that printing
  // a line allocates nothing once they have grown to a line's length.
  std::string measured_, drawn_;
};
