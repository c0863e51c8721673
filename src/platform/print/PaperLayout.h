// The sheet of "Print to PDF": the locale's paper, whole points, laid out in device
// pixels as the toolkit lays out a page (so that documents keep their size and
// margins to the pixel whichever backend draws them).
#pragma once

#include "platform/PrintDevice.h"
#include "platform/print/QueuePaper.h"

// A paper size in whole points (1/72 inch), portrait.
struct PaperSize {
  int width_points = 0;
  int height_points = 0;
  bool operator==(const PaperSize&) const = default;
};

// The paper of a size given in millimetres: a standard paper (A4, US Letter and their
// usual neighbours) where the size is within 3 points of one (Letter is 8.5 x 11
// inches, which a locale gives as 216 x 279 mm), else the size rounded to whole points.
PaperSize PaperOfMillimetres(int width_mm, int height_mm);

// The paper that the locale names in LC_PAPER; A4 when the locale says nothing.
PaperSize LocalePaper();

// The sheet of `paper` turned to `orientation` at `dpi`, with a strip of `margin_points`
// on every side that is not printed on. Pixels are the points scaled and rounded.
PageSheet PdfSheet(const PaperSize& paper, TPrinterOrientation orientation, int dpi, double margin_points);
