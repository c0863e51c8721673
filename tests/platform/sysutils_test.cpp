// Number reading and date/time formatting of the run time, and its clock seam.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "support/Raises.h"
#include "support/ScopedClock.h"
#include "support/ScopedEnvironment.h"

namespace {

class SysUtilsTest : public ::testing::Test {
 protected:
  // LC_ALL=C for every test, so formats and the decimal separator are those of the C locale.
  void SetUp() override { environment_.Set("LC_ALL", "C"); }

  ScopedEnvironment environment_;
};

TEST_F(SysUtilsTest, StrToFloatReadsDecimalNumbers) {
  struct Case {
    std::string text;
    double value;
  };
  // Surrounding blanks, a leading sign, a missing integer or fraction part, an exponent in either
  // case and leading zeros are all accepted.
  const Case cases[] = {{"2", 2},       {"1.25", 1.25}, {"  -0.5  ", -0.5}, {"+3", 3},  {".5", 0.5},
                        {"1.", 1},      {"2e3", 2000},  {"2E-1", 0.2},      {"007", 7}, {"0", 0}};
  for (const Case& c : cases) EXPECT_EQ(StrToFloat(c.text), c.value) << "'" << c.text << "'";
}

TEST_F(SysUtilsTest, StrToFloatRejectsWhatIsNoNumber) {
  // Also rejected: a comma separator, a second point or sign, hex, inf and nan, an exponent
  // without digits or mantissa, and 1e999, which is out of range for a double.
  for (const char* text : {"", "   ", "abc", "1,5", "1.2.3", "1 2", "e5", "1e", "--1", "0x10", "inf", "nan", ".",
                           "1e999"}) {
    EXPECT_TRUE(Raises<EConvertError>([&] { StrToFloat(text); },
                                      "'" + std::string(text) + "' is not a valid floating point value"))
        << "'" << text << "'";
  }
}

TEST_F(SysUtilsTest, FormatsShortDateAndLongTimeOfTheCLocale) {
  const TDateTime dt{2026, 3, 7, 14, 5, 9};
  // In the C locale ddddd is the short date mm/dd/yy and tt the 24-hour long time, so 7 March
  // 2026, 14:05:09 gives 03/07/26 and 14:05:09; other text in the format is copied.
  EXPECT_EQ(FormatDateTime("ddddd", dt), "03/07/26");
  EXPECT_EQ(FormatDateTime("tt", dt), "14:05:09");
  EXPECT_EQ(FormatDateTime("[ddddd tt]", dt), "[03/07/26 14:05:09]");
  EXPECT_EQ(DecimalSeparator(), '.');
}

TEST_F(SysUtilsTest, ClockCanBeReplacedAndRestored) {
  {
    // Within this scope Now returns the given time; after the ScopedClock ends, the real clock
    // answers again.
    ScopedClock clock([] { return TDateTime{2001, 2, 3, 4, 5, 6}; });
    EXPECT_EQ(Now(), (TDateTime{2001, 2, 3, 4, 5, 6}));
  }
  EXPECT_GE(Now().Year, 2024);
}

}  // namespace
