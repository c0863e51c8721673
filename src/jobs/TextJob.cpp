#include "jobs/TextJob.h"

#include <memory>
#include <string_view>

#include "jobs/Finally.h"
#include "jobs/TextLines.h"
#include "lineprint/LinePrint.h"
#include "platform/CodePages.h"
#include "platform/Printers.h"

namespace {

constexpr const char* kDocumentTitle = "Varnholt";
constexpr float kMarginInches = 1.0f;
constexpr std::string_view kPageBreakLine = "\f";

// Every line goes to WriteLine except the page-break lines: a page-break line prints
// nothing, and the next line, if any, starts a new page.
void PrintLines(TLinePrinter& printer, const TextLines& lines) {
  bool page_break = false;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    if (page_break) printer.NewPage();
    page_break = lines[i] == kPageBreakLine;
    if (!page_break) printer.WriteLine(lines[i]);
  }
}

}  // namespace

void PrintTextJob(const std::string& path) {
  // First: the component takes its default margins from the printer's page as it is
  // when the component is created, and those must be the portrait page's.
  Printer().SetOrientation(poPortrait);
  const auto printer = std::make_unique<TLinePrinter>(nullptr);
  printer->SetMarginLeft(kMarginInches);
  printer->SetMarginTop(kMarginInches);
  printer->SetHeader("");
  printer->SetFooter("");
  printer->SetTitle(kDocumentTitle);
  // The lines stay in one block beside the component rather than a string each in its
  // Lines list, which nothing else reads: see TextLines.h.
  TextLines lines = TextLines::Load(path);
  // Every line is converted before the first one prints.
  for (std::size_t i = 0; i < lines.Count(); ++i) OemToAnsiBuff(lines.Bytes(i), lines[i].size());
  printer->Font().SetName("Courier New");
  printer->Font().SetSize(10);
  printer->Font().SetCharset(DEFAULT_CHARSET);
  printer->BeginDoc();
  RunWithFinally([&] { PrintLines(*printer, lines); }, [&] { printer->EndDoc(); });
}
