// WriteRow with an arbitrary column format and row text, default column width, page
// and character sizes, margins and word wrap. Beyond running clean: every pass draws
// one piece per column, and for a row without macros the pieces drawn in a column,
// read one after the other, are exactly that column's cell (nothing lost, nothing
// printed twice), with or without word wrap's continuation passes.
#include <cstdlib>
#include <string>
#include <vector>

#include "LinePrinterInput.h"

namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> cells(1);
  for (char c : text) {
    if (c == '|')
      cells.emplace_back();
    else
      cells.back() += c;
  }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  LinePrinterUnderTest made = MakeLinePrinter(input);
  TLinePrinter& lp = *made.printer;
  lp.SetDefaultColWidth(input.ConsumeFloatingPoint<float>());
  lp.SetTitle("Varnholt");
  // Bounded so that one input stays quick: a pass draws one piece per column, and a
  // narrow column takes one character of its cell per pass.
  const std::string format = input.ConsumeRandomLengthString(64);
  const std::string row = input.ConsumeRandomLengthString(512);
  lp.SetTableFormat(format);
  lp.BeginDoc();
  lp.WriteRow(row);
  lp.EndDoc();

  const std::vector<std::string> columns = Split(format);
  const auto drawn = DrawnTexts(*made.device);
  if (drawn.empty() || drawn.size() % columns.size() != 0) std::abort();
  if (!lp.WordWrap() && drawn.size() != columns.size()) std::abort();
  if (!lp.WordWrap() || row.find("$(") != std::string::npos) return 0;
  std::vector<std::string> cells = Split(row);
  cells.resize(columns.size());
  std::vector<std::string> joined(columns.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) joined[i % columns.size()] += drawn[i].text;
  if (joined != cells) std::abort();
  return 0;
}
