#include "platform/print/PaperLayout.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;

// The standard papers a size close to one is taken for, with their sizes in whole
// points as the toolkit's page sizes give them: what locales name (A4, US Letter) and
// their usual neighbours.
constexpr PaperSize kStandardPapers[] = {
    {595, 842},   // A4
    {612, 792},   // US Letter
    {612, 1008},  // US Legal
    {842, 1191},  // A3
    {420, 595},   // A5
    {499, 709},   // B5
    {522, 756},   // Executive
    {792, 1224},  // Tabloid
};

int RoundToInt(double value) { return static_cast<int>(std::lround(value)); }

int PointsToPixels(double points, int dpi) { return RoundToInt(points * dpi / 72.0); }

// Within 3 points of a standard paper, the size is taken for that paper: a locale gives
// Letter in whole millimetres, for one.
bool Near(const PaperSize& size, const PaperSize& paper) {
  return std::abs(size.width_points - paper.width_points) <= 3 && std::abs(size.height_points - paper.height_points) <= 3;
}

}  // namespace

PaperSize PaperOfMillimetres(int width_mm, int height_mm) {
  const PaperSize size{RoundToInt(width_mm * kPointsPerMillimetre), RoundToInt(height_mm * kPointsPerMillimetre)};
  for (const PaperSize& paper : kStandardPapers)
    if (Near(size, paper)) return paper;
  return size;
}

PaperSize LocalePaper() {
  int width_mm = 210, height_mm = 297;
  if (locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr))) {
    const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    const auto height = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    if (width > 0 && height > 0) width_mm = width, height_mm = height;
    freelocale(locale);
  }
  return PaperOfMillimetres(width_mm, height_mm);
}

PageSheet PdfSheet(const PaperSize& paper, TPrinterOrientation orientation, int dpi, double margin_points) {
  int width = paper.width_points, height = paper.height_points;
  if (orientation == poLandscape) std::swap(width, height);
  PageSheet sheet;
  sheet.dpi = dpi;
  sheet.width_points = width;
  sheet.height_points = height;
  sheet.paper = TRect{0, 0, PointsToPixels(width, dpi), PointsToPixels(height, dpi)};
  const int margin = PointsToPixels(margin_points, dpi);
  sheet.printable = TRect{margin, margin, sheet.paper.Right - margin, sheet.paper.Bottom - margin};
  return sheet;
}
