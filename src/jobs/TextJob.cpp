#include "jobs/TextJob.h"

#include <memory>
#include <span>
#include <string_view>

#include "jobs/Finally.h"
#include "lineprint/LinePrint.h"
#include "platform/CodePages.h"
#include "platform/Printers.h"

namespace {

constexpr const char* kDocumentTitle = "Varnholt";
constexpr float kMarginInches = 1.0f;
constexpr std::string_view kPageBreakLine = "\f";

// The next line, converted to the ANSI code page in place; false after the last.
bool NextConverted(TextLines& lines, std::span<char>& line) {
  if (!lines.Next(line)) return false;
  OemToAnsiBuff(line.data(), line.size());
  return true;
}

// Every line from `line` on goes to WriteLine except the page-break lines: a page-break
// line prints nothing, and the next line, if any, starts a new page.
void PrintLines(TLinePrinter& printer, TextLines& lines, std::span<char> line, bool more) {
  bool page_break = false;
  for (; more; more = NextConverted(lines, line)) {
    if (page_break) printer.NewPage();
    const std::string_view text(line.data(), line.size());
    page_break = text == kPageBreakLine;
    if (!page_break) printer.WriteLine(text);
  }
}

}  // namespace

void PrintTextJob(const std::string& path) {
  PrintTextLines([&path] { return TextLines::Open(path); });
}

void PrintTextLines(const std::function<TextLines()>& open) {
  // First: the component takes its default margins from the printer's page as it is
  // when the component is created, and those must be the portrait page's.
  Printer().SetOrientation(poPortrait);
  const auto printer = std::make_unique<TLinePrinter>(nullptr);
  printer->SetMarginLeft(kMarginInches);
  printer->SetMarginTop(kMarginInches);
  printer->SetHeader("");
  printer->SetFooter("");
  printer->SetTitle(kDocumentTitle);
  // The lines are read and converted as they print, rather than kept in the
  // component's Lines list, which nothing else reads: memory stays that of a piece of
  // the file whatever its length. The file is opened, and its first line read and
  // converted, before the document begins, so a file that cannot be read at all
  // begins none.
  TextLines lines = open();
  std::span<char> first;
  const bool any = NextConverted(lines, first);
  printer->Font().SetName("Courier New");
  printer->Font().SetSize(10);
  printer->Font().SetCharset(DEFAULT_CHARSET);
  printer->BeginDoc();
  RunWithFinally([&] { PrintLines(*printer, lines, first, any); }, [&] { printer->EndDoc(); });
}
