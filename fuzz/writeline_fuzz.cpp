// WriteLine (and through it WrapLine and FitText) with arbitrary text, page and
// character sizes, margins, tab size, alignment and word wrap. Beyond running clean,
// every drawn piece and its place must be what the plain reading of the line output
// rules gives for the same line.
#include <cstdlib>

#include "LinePrinterInput.h"
#include "support/PlainLineOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  LinePrinterUnderTest made = MakeLinePrinter(input);
  TLinePrinter& lp = *made.printer;
  lp.BeginDoc();
  PlainLineOutput plain(made.device->Config().char_width, lp.PrintableWidth(), lp.TabSize(), lp.WordWrap(),
                        lp.Alignment());
  const int left = lp.LeftOffset();
  while (input.remaining_bytes() > 0) {
    const std::string line = input.ConsumeRandomLengthString(1024);
    lp.WriteLine(line);
    plain.WriteLine(line);
  }
  lp.EndDoc();

  const auto drawn = DrawnTexts(*made.device);
  const auto& expected = plain.Printed();
  if (drawn.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i].text != expected[i].text || drawn[i].x != left + expected[i].x) std::abort();
  }
  return 0;
}
