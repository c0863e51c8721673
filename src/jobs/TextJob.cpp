#include "jobs/TextJob.h"

#include <memory>

#include "jobs/Finally.h"
#include "jobs/TextLines.h"
#include "lineprint/LinePrint.h"
#include "platform/CodePages.h"
#include "platform/Printers.h"

namespace {

constexpr const char* kDocumentTitle = "Varnholt";
constexpr float kMarginInches = 1.0f;
const std::string kPageBreakLine = "\f";

// Every line goes to WriteLine except the page-break lines: a page-break line prints
// nothing, and the next line, if any, starts a new page.
void PrintLines(TLinePrinter& printer) {
  bool page_break = false;
  const TStrings& lines = printer.Lines();
  for (int i = 0; i < lines.Count(); ++i) {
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
  LoadTextLines(path, printer->Lines());
  // Every line is converted before the first one prints.
  for (std::string& line : printer->Lines().Items()) OemToAnsiBuff(line.data(), line.size());
  printer->Font().SetName("Courier New");
  printer->Font().SetSize(10);
  printer->Font().SetCharset(DEFAULT_CHARSET);
  printer->BeginDoc();
  RunWithFinally([&] { PrintLines(*printer); }, [&] { printer->EndDoc(); });
}
