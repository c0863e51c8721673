// Units, conversions, page geometry with its fallbacks, margin clamping and unit
// switching of TLinePrinter.
#include <climits>
#include <cmath>
#include <limits>

#include "LinePrinterFixture.h"

namespace {

using GeometryTest = LinePrinterTest;

// The conversion is done in long double and then rounded to float, so 6 mm gives exactly
// static_cast<float>(6.0L / 25.4L).
TEST(UnitFunctionsTest, ConvertThroughLongDoubleAndRoundToFloat) {
  EXPECT_EQ(MmToInches(25.4f), 1.0f);
  EXPECT_EQ(InchesToMm(1.0f), 25.4f);
  EXPECT_EQ(InchesToMm(0.25f), 6.35f);
  EXPECT_EQ(InchesToMm(0.5f), 12.7f);
  EXPECT_EQ(MmToInches(6.0f), static_cast<float>(6.0L / 25.4L));
}

// These are the expected figures when no printer is available, all in the case's unit.
struct FallbackCase {
  TMeasureUnit unit;
  float page_width, page_height, physical_width, physical_height, strip_left, strip_top, strip_right, strip_bottom;
};

class NoPrinterGeometryTest : public LinePrinterTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(NoPrinterGeometryTest, FallsBackToTheUnitsTable) {
  Install(NoPrinterConfig());
  TLinePrinter lp(nullptr);
  lp.SetMeasureUnit(GetParam().unit);
  const FallbackCase& c = GetParam();
  EXPECT_EQ(lp.PageWidthUnits(), c.page_width);
  EXPECT_EQ(lp.PageHeightUnits(), c.page_height);
  EXPECT_EQ(lp.PhysicalWidthUnits(), c.physical_width);
  EXPECT_EQ(lp.PhysicalHeightUnits(), c.physical_height);
  EXPECT_EQ(lp.PhysicalOffsetX(), c.strip_left);
  EXPECT_EQ(lp.PhysicalOffsetY(), c.strip_top);
  EXPECT_EQ(lp.UnprintableRight(), c.strip_right);
  EXPECT_EQ(lp.UnprintableBottom(), c.strip_bottom);
}

INSTANTIATE_TEST_SUITE_P(Units, NoPrinterGeometryTest,
                         ::testing::Values(FallbackCase{muInches, 8.0f, 10.5f, 8.5f, 11.0f, 0.25f, 0.25f, 0.25f, 0.25f},
                                           FallbackCase{muMillimeters, 198.0f, 284.0f, 210.0f, 297.0f, 6.0f, 6.0f,
                                                        6.0f, 7.0f}));

// The table is applied at 300 dpi. The area is 8 * 300 = 2400 wide and 10.5 * 300 = 3150 high. A
// margin of 1.0 sits 0.75 in past the 0.25 strip, giving an offset of 225, a width of 2400 - 225 =
// 2175 and a height of 3150 - 225 = 2925.
TEST_F(GeometryTest, NoPrinterTextAreaAt300Dpi) {
  Install(NoPrinterConfig());
  TLinePrinter lp(nullptr);
  EXPECT_EQ(lp.MarginLeft(), 0.25f);
  EXPECT_EQ(lp.MarginTop(), 0.25f);
  EXPECT_EQ(lp.MarginRight(), 0.25f);
  EXPECT_EQ(lp.MarginBottom(), 0.25f);
  EXPECT_EQ(lp.HorzToDevice(1.0f), 300);
  EXPECT_EQ(lp.DeviceToHorz(150), 0.5f);
  EXPECT_EQ(lp.PrintableWidth(), 2400);
  EXPECT_EQ(lp.PrintableHeight(), 3150);
  lp.SetMarginLeft(1.0f);
  lp.SetMarginTop(1.0f);
  EXPECT_EQ(lp.LeftOffset(), 225);
  EXPECT_EQ(lp.TopOffset(), 225);
  EXPECT_EQ(lp.PrintableWidth(), 2175);
  EXPECT_EQ(lp.PrintableHeight(), 2925);
  lp.SetMeasureUnit(muMillimeters);
  EXPECT_EQ(lp.HorzToDevice(25.4f), 300);
}

// The default device reports the same figures as the table, so both paths give 225 and 2175.
TEST_F(GeometryTest, PrinterGeometryMatchesTheNoPrinterFiguresOnLetterAt300Dpi) {
  Install();  // US Letter, 300 dpi, quarter-inch strips
  TLinePrinter lp(nullptr);
  EXPECT_EQ(lp.PageWidthUnits(), 8.0f);
  EXPECT_EQ(lp.PageHeightUnits(), 10.5f);
  EXPECT_EQ(lp.UnprintableRight(), 0.25f);
  EXPECT_EQ(lp.PrintableWidth(), 2400);
  lp.SetMarginLeft(1.0f);
  lp.SetMarginTop(1.0f);
  EXPECT_EQ(lp.LeftOffset(), 225);
  EXPECT_EQ(lp.PrintableWidth(), 2175);
  EXPECT_EQ(lp.PrintableHeight(), 2925);
}

TEST_F(GeometryTest, RoundsTiesToEvenWithAndWithoutPrinter) {
  for (const RecordingDeviceConfig& config : {RecordingDeviceConfig{}, NoPrinterConfig()}) {
    Install(config);
    TLinePrinter lp(nullptr);
    EXPECT_EQ(lp.HorzToDevice(0.125f), 38);
    EXPECT_EQ(lp.HorzToDevice(0.375f), 112);
    EXPECT_EQ(lp.VertToDevice(0.125f), 38);
    EXPECT_EQ(lp.VertToDevice(-0.125f), -38);
  }
}

// dpi_x is 600 and dpi_y stays 300, so horizontal and vertical conversions differ.
TEST_F(GeometryTest, EachDirectionUsesItsOwnResolution) {
  RecordingDeviceConfig config;
  config.dpi_x = 600;
  Install(config);
  TLinePrinter lp(nullptr);
  EXPECT_EQ(lp.HorzToDevice(1.0f), 600);
  EXPECT_EQ(lp.VertToDevice(1.0f), 300);
  EXPECT_EQ(lp.DeviceToHorz(300), 0.5f);
  EXPECT_EQ(lp.DeviceToVert(300), 1.0f);
}

// A resolution of 0 multiplies to 0 device units, but the reverse conversion divides by 300: 600 /
// 300 = 2.
TEST_F(GeometryTest, ResolutionZeroGivesZeroDeviceUnitsAndDividesBy300) {
  RecordingDeviceConfig config;
  config.dpi_x = 0;
  Install(config);
  TLinePrinter lp(nullptr);
  EXPECT_EQ(lp.HorzToDevice(2.0f), 0);
  EXPECT_EQ(lp.DeviceToHorz(600), 2.0f);
}

// Results beyond int go to INT_MAX or INT_MIN, infinity goes to INT_MAX, and NaN gives 0.
TEST_F(GeometryTest, DeviceValuesBeyondIntSaturate) {
  Install();
  TLinePrinter lp(nullptr);
  EXPECT_EQ(lp.HorzToDevice(1e30f), INT_MAX);
  EXPECT_EQ(lp.HorzToDevice(-1e30f), INT_MIN);
  EXPECT_EQ(lp.VertToDevice(std::nanf("")), 0);
  EXPECT_EQ(lp.HorzToDevice(std::numeric_limits<float>::infinity()), INT_MAX);
  // A margin that far out leaves no text area but breaks no arithmetic.
  lp.SetMarginLeft(1e30f);
  EXPECT_EQ(lp.PrintableWidth(), 0);
}

// The left margin is kept between the 0.25 strip and 8.5 - 0.25 = 8.25. The bottom margin is kept
// between 0.25 and 11 - 0.25 = 10.75.
TEST_F(GeometryTest, MarginsClampBetweenStripAndFarEdge) {
  Install();
  TLinePrinter lp(nullptr);
  lp.SetMarginLeft(0.1f);
  EXPECT_EQ(lp.MarginLeft(), 0.25f);
  lp.SetMarginLeft(100.0f);
  EXPECT_EQ(lp.MarginLeft(), 8.25f);  // paper width less the right strip
  lp.SetMarginBottom(-3.0f);
  EXPECT_EQ(lp.MarginBottom(), 0.25f);
  lp.SetMarginBottom(50.0f);
  EXPECT_EQ(lp.MarginBottom(), 10.75f);
  // Overlapping margins leave no text area, never a negative one.
  lp.SetMarginLeft(5.0f);
  lp.SetMarginRight(5.0f);
  lp.SetMarginTop(6.0f);
  lp.SetMarginBottom(6.0f);
  EXPECT_EQ(lp.PrintableWidth(), 0);
  EXPECT_EQ(lp.PrintableHeight(), 0);
}

TEST_F(GeometryTest, StoredMarginSurvivesAPrinterWithWiderStrips) {
  Install();
  TLinePrinter lp(nullptr);
  lp.SetMarginLeft(0.3f);
  EXPECT_EQ(lp.MarginLeft(), 0.3f);
  RecordingDeviceConfig wide;
  wide.offset_x = 150;
  wide.page_width = 2250;
  Install(wide);
  EXPECT_EQ(lp.MarginLeft(), 0.5f);
  Install();
  EXPECT_EQ(lp.MarginLeft(), 0.3f);
}

// A new printer's margins equal its strips. offset_x 150 is 0.5 in and offset_y 30 is 0.1 in. The
// right strip is 2550 - 2250 - 150 = 150, which is 0.5 in. This leaves LeftOffset 0 and the full
// 2250 width.
TEST_F(GeometryTest, ConstructionTakesMarginsFromThePrinterStrips) {
  RecordingDeviceConfig config;
  config.offset_x = 150;  // half an inch on the left
  config.offset_y = 30;
  config.page_width = 2250;
  config.page_height = 3000;
  Install(config);
  TLinePrinter lp(nullptr);
  EXPECT_EQ(lp.MarginLeft(), 0.5f);
  EXPECT_EQ(lp.MarginTop(), 0.1f);
  EXPECT_EQ(lp.MarginRight(), 0.5f);
  EXPECT_EQ(lp.MarginBottom(), lp.UnprintableBottom());
  EXPECT_EQ(lp.LeftOffset(), 0);
  EXPECT_EQ(lp.PrintableWidth(), 2250);
}

TEST_F(GeometryTest, DefaultsAfterConstruction) {
  Install();
  TLinePrinter lp(nullptr);
  EXPECT_EQ(lp.Font().Name(), "Courier New");
  EXPECT_EQ(lp.Font().Size(), 10);
  EXPECT_EQ(lp.Font().Style(), 0u);
  EXPECT_EQ(lp.MeasureUnit(), muInches);
  EXPECT_EQ(lp.LineSpacing(), lsSingleSpace);
  EXPECT_TRUE(lp.WordWrap());
  EXPECT_EQ(lp.TabSize(), 8);
  EXPECT_EQ(lp.Alignment(), taLeftJustify);
  EXPECT_EQ(lp.Orientation(), poPortrait);
  EXPECT_FALSE(lp.ShowProgress());
  EXPECT_TRUE(lp.PageBorders().Empty());
  EXPECT_EQ(lp.BorderOffset(), 0.0f);
  EXPECT_EQ(lp.DefaultColWidth(), 0.0f);
  EXPECT_EQ(lp.LineHeight(), 0);
  EXPECT_EQ(lp.ProgressForm(), nullptr);
  EXPECT_EQ(lp.Lines().Count(), 0);
  EXPECT_FALSE(lp.OnBeginDoc());
}

// A negative column width is stored as 0.
TEST_F(GeometryTest, DefaultColWidthIsNeverNegative) {
  Install();
  TLinePrinter lp(nullptr);
  lp.SetDefaultColWidth(-2.0f);
  EXPECT_EQ(lp.DefaultColWidth(), 0.0f);
  lp.SetDefaultColWidth(1.5f);
  EXPECT_EQ(lp.DefaultColWidth(), 1.5f);
}

TEST_F(GeometryTest, SwitchingToMillimetresConvertsClampedMarginsAndStoredLengths) {
  Install();
  TLinePrinter lp(nullptr);
  lp.SetMarginLeft(1.0f);
  lp.SetMarginTop(0.1f);  // below the strip: converted as read, 0.25
  lp.SetBorderOffset(0.5f);
  lp.SetDefaultColWidth(2.0f);
  lp.SetMeasureUnit(muMillimeters);
  EXPECT_EQ(lp.MarginLeft(), 25.4f);
  EXPECT_EQ(lp.MarginTop(), 6.35f);
  EXPECT_EQ(lp.BorderOffset(), 12.7f);
  EXPECT_EQ(lp.DefaultColWidth(), 50.8f);
  EXPECT_EQ(lp.HorzToDevice(lp.MarginLeft()), 300);
  lp.SetMeasureUnit(muInches);
  EXPECT_EQ(lp.MarginLeft(), 1.0f);
  EXPECT_EQ(lp.BorderOffset(), 0.5f);
}

// Setting the current unit again converts nothing.
TEST_F(GeometryTest, SettingTheSameUnitOrLoadingConvertsNothing) {
  Install();
  TLinePrinter lp(nullptr);
  lp.SetBorderOffset(0.5f);
  lp.SetMeasureUnit(muInches);
  EXPECT_EQ(lp.BorderOffset(), 0.5f);

  // Saved settings arrive in their own unit and are taken as written.
  lp.BeginLoading();
  lp.SetMeasureUnit(muMillimeters);
  lp.SetMarginLeft(30.0f);
  lp.SetBorderOffset(5.0f);
  lp.EndLoading();
  EXPECT_EQ(lp.MeasureUnit(), muMillimeters);
  EXPECT_EQ(lp.MarginLeft(), 30.0f);
  EXPECT_EQ(lp.BorderOffset(), 5.0f);
}

// Only the printer's orientation swaps the geometry. The component's own setting leaves the width
// at 8.0, while a landscape printer gives a width of 10.5 and a physical height of 8.5.
TEST_F(GeometryTest, GeometryFollowsThePrinterOrientationNotTheComponents) {
  Install();
  TLinePrinter lp(nullptr);
  lp.SetOrientation(poLandscape);
  EXPECT_EQ(lp.PageWidthUnits(), 8.0f);
  Printer().SetOrientation(poLandscape);
  EXPECT_EQ(lp.PageWidthUnits(), 10.5f);
  EXPECT_EQ(lp.PhysicalHeightUnits(), 8.5f);
}

// With no printer, Printing is false and PageNumber is 0, but using the canvas throws EPrinter.
TEST_F(GeometryTest, PrinterStateFallsBackWithoutAPrinter) {
  Install(NoPrinterConfig());
  TLinePrinter lp(nullptr);
  EXPECT_FALSE(lp.Printing());
  EXPECT_EQ(lp.PageNumber(), 0);
  EXPECT_THROW(lp.Canvas().TextWidth("x"), EPrinter);
}

}  // namespace
