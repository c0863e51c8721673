// "Print to PDF" lays out its sheet itself: it must come out as Qt's page layout of the
// same paper did, to the pixel and the point, so documents keep their size and margins.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QRectF>

#include "platform/print/PaperLayout.h"

namespace {

// The paper Qt made of a size in millimetres: a standard size where the size is close
// to one, else a custom size.
QPageSize QtPaper(int width_mm, int height_mm) {
  const QSizeF size(width_mm, height_mm);
  const QPageSize::PageSizeId id = QPageSize::id(size, QPageSize::Millimeter, QPageSize::FuzzyMatch);
  return id != QPageSize::Custom ? QPageSize(id) : QPageSize(size, QPageSize::Millimeter);
}

TRect ToRect(const QRect& rect) { return TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()}; }

TEST(PaperLayout, SheetsAreQtsPageLayouts) {
  const struct {
    int width_mm, height_mm;
  } papers[] = {
      {210, 297},  // A4: the locales of most of the world
      {216, 279},  // US Letter as the locales give it
      {297, 420},  // A3
      {148, 210},  // A5
      {216, 356},  // US Legal in millimetres
      {211, 298},  // close to A4
      {184, 267},  // Executive
      {279, 432},  // Tabloid
      {176, 250},  // B5
      {200, 300},  // no standard size
      {100, 100},
  };
  for (const auto& p : papers) {
    for (const TPrinterOrientation orientation : {poPortrait, poLandscape}) {
      for (const int dpi : {72, 300, 600, 1200}) {
        SCOPED_TRACE(testing::Message() << p.width_mm << " x " << p.height_mm << " mm, orientation " << orientation
                                        << ", " << dpi << " dpi");
        const QPageLayout qt(QtPaper(p.width_mm, p.height_mm),
                             orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(18, 18, 18, 18), QPageLayout::Point);
        const PageSheet sheet = PdfSheet(PaperOfMillimetres(p.width_mm, p.height_mm), orientation, dpi, 18);
        EXPECT_EQ(sheet.dpi, dpi);
        EXPECT_EQ(sheet.width_points, qt.fullRect(QPageLayout::Point).width());
        EXPECT_EQ(sheet.height_points, qt.fullRect(QPageLayout::Point).height());
        EXPECT_EQ(sheet.paper, ToRect(qt.fullRectPixels(dpi)));
        EXPECT_EQ(sheet.printable, ToRect(qt.paintRectPixels(dpi)));
      }
    }
  }
}

}  // namespace
