// Dates, times and numbers in the user's regional settings: the date and time macros
// and the column widths follow what the user chose, not a fixed format.
#include <gtest/gtest.h>

#include <string>

#include "platform/SysUtils.h"
#include "support/Win32Fixture.h"

namespace {

const TDateTime kMorning{2026, 3, 7, 4, 5, 9};

TEST(SysUtilsWin32, DateAndTimeFollowTheUsersFormats) {
  ScopedUserLocaleInfo date(kLocaleShortDate, "dd.MM.yyyy");
  ScopedUserLocaleInfo time(kLocaleTimeFormat, "HH:mm:ss");
  ASSERT_TRUE(date.Changed() && time.Changed());
  EXPECT_EQ(FormatDateTime("ddddd", kMorning), "07.03.2026");
  EXPECT_EQ(FormatDateTime("tt", kMorning), "04:05:09");
  EXPECT_EQ(FormatDateTime("[ddddd tt]", kMorning), "[07.03.2026 04:05:09]");
}

TEST(SysUtilsWin32, TwelveHourClockAndDecimalComma) {
  ScopedUserLocaleInfo time(kLocaleTimeFormat, "h:mm:ss tt");
  ScopedUserLocaleInfo decimal(kLocaleDecimal, ",");
  ASSERT_TRUE(time.Changed() && decimal.Changed());
  EXPECT_EQ(FormatDateTime("tt", kMorning), "4:05:09 AM");
  EXPECT_EQ(DecimalSeparator(), ',');
}

}  // namespace
