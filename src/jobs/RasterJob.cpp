#include "jobs/RasterJob.h"

#include <memory>

#include "jobs/Finally.h"
#include "jobs/RasterFormat.h"
#include "platform/FileStream.h"
#include "platform/Graphics.h"
#include "platform/MulDiv.h"
#include "platform/Printers.h"

namespace {

constexpr const char* kDocumentTitle = "Varnholt";
// Device units left free around the fitting area, in total across each axis.
constexpr int kFreeBorder = 80;

// Prints every page of the file, a page break between two pages, none after the last.
void PrintPages(TPrinter& printer, const std::string& path) {
  TFileStream stream(path, fmOpenRead | fmShareExclusive);
  while (RasterPageFollows(stream)) {
    {
      // The page's bitmap is released before the next page is read.
      const std::unique_ptr<TBitmap> page = ReadRasterPage(stream);
      PrintPageFitted(*page);
    }
    if (RasterPageFollows(stream)) printer.NewPage();
  }
}

}  // namespace

void PrintPageFitted(const TBitmap& bitmap) {
  TPrinter& printer = Printer();
  const int page_width = printer.PageWidth();
  const int page_height = printer.PageHeight();
  const int area_width = page_width - kFreeBorder;
  const int area_height = page_height - kFreeBorder;
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  // A page with no room inside the free border (no real printer reports one), or an
  // empty bitmap, leaves the page blank.
  if (area_width <= 0 || area_height <= 0 || w <= 0 || h <= 0) return;

  int drawn_width, drawn_height;
  if (static_cast<double>(area_width) / area_height >= static_cast<double>(w) / h) {
    drawn_height = area_height;
    drawn_width = MulDiv(area_height, w, h);
  } else {
    drawn_width = area_width;
    drawn_height = MulDiv(area_width, h, w);
  }
  const TRect target{(page_width - drawn_width) / 2, (page_height - drawn_height) / 2,
                     (page_width + drawn_width) / 2, (page_height + drawn_height) / 2};
  printer.Canvas().StretchDraw(target, bitmap);
}

void PrintRasterJob(const std::string& path) {
  TPrinter& printer = Printer();
  printer.SetOrientation(poLandscape);
  printer.SetTitle(kDocumentTitle);
  printer.BeginDoc();
  RunWithFinally([&] { PrintPages(printer, path); }, [&] { printer.EndDoc(); });
}
