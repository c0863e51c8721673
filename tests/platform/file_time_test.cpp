/*
 * Tests the conversions between file times, DOS date and time words, day-count date times and
 * local file times. File times count 100-nanosecond ticks, as the 5ull * 3600 * 10'000'000 shift
 * for five hours shows. DosDate and DosTime pack fields into the DOS words, and FromUtc builds
 * file times from UTC fields. TimeZone sets TZ for one scope so that local conversions see a
 * chosen zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/Exceptions.h"
#include "platform/FileTime.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

namespace {

constexpr std::uint16_t DosDate(int year, int month, int day) {
  // The year minus 1980 goes from bit 9 up, the month from bit 5, and the day in the low bits:
  // DosDate(1980, 1, 1) is 0 << 9 | 1 << 5 | 1 = 33.
  return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}
constexpr std::uint16_t DosTime(int hour, int minute, int second) {
  // Seconds are stored halved, so DosTime(23, 59, 59) keeps 29 and reads back as 58 seconds.
  return static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
}

FILETIME FromUtc(int year, int month, int day, int hour, int minute, int second, long nanoseconds = 0) {
  return FileTimeFromUnix(UtcSeconds(year, month, day, hour, minute, second), nanoseconds);
}

// Sets the process's time zone for one test and restores it afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    environment_.Set("TZ", zone);
    // tzset makes the C library read TZ again; the destructor calls it after restoring, so later
    // tests see the original zone.
    tzset();
  }
  ~TimeZone() {
    environment_.Restore();
    tzset();
  }

 private:
  ScopedEnvironment environment_;
};

TEST(FileTimeFromUnix, CountsTicksSince1601AndClampsEarlierTimes) {
  EXPECT_EQ(FileTimeValue(FileTimeFromUnix(0, 0)), 116444736000000000ull);
  // One second is 10,000,000 ticks, and 999,999,999 ns truncates to 9,999,999 ticks, which gives
  // the added 19,999,999.
  EXPECT_EQ(FileTimeValue(FileTimeFromUnix(1, 999'999'999)), 116444736000000000ull + 19'999'999);
  EXPECT_EQ(FileTimeValue(FileTimeFromUnix(-11644473600LL - 1, 0)), 0u);
  const FILETIME split = MakeFileTime(0x0123456789ABCDEFull);
  EXPECT_EQ(split.dwHighDateTime, 0x01234567u);
  EXPECT_EQ(split.dwLowDateTime, 0x89ABCDEFu);
}

struct DosCase {
  const char* what;
  FILETIME time;
  bool converts;
  std::uint16_t date, time_word;
};

TEST(FileTimeToDosDateTime, CoversExactlyTheYears1980To2107AtTwoSecondSteps) {
  const DosCase cases[] = {
      {"first instant", FromUtc(1980, 1, 1, 0, 0, 0), true, DosDate(1980, 1, 1), DosTime(0, 0, 0)},
      {"last second", FromUtc(2107, 12, 31, 23, 59, 59), true, DosDate(2107, 12, 31), DosTime(23, 59, 58)},
      {"odd second and fraction dropped", FromUtc(2024, 2, 29, 13, 45, 7, 999'000'000), true, DosDate(2024, 2, 29),
       DosTime(13, 45, 6)},
      {"just before 1980", FromUtc(1979, 12, 31, 23, 59, 59), false, 0, 0},
      {"just after 2107", FromUtc(2108, 1, 1, 0, 0, 0), false, 0, 0},
      {"file time zero", MakeFileTime(0), false, 0, 0},
      {"largest file time", MakeFileTime(~0ull), false, 0, 0},
  };
  for (const DosCase& c : cases) {
    // Sentinels in both outputs show that a failed conversion leaves them untouched.
    std::uint16_t date = 0xAAAA, time = 0x5555;
    EXPECT_EQ(FileTimeToDosDateTime(c.time, date, time), c.converts) << c.what;
    EXPECT_EQ(date, c.converts ? c.date : 0xAAAA) << c.what;
    EXPECT_EQ(time, c.converts ? c.time_word : 0x5555) << c.what;
  }
}

TEST(DosDateTimeToDateTime, CountsDaysSince30December1899WithTheTimeAsFraction) {
  EXPECT_DOUBLE_EQ(DosDateTimeToDateTime(DosDate(1980, 1, 1), DosTime(0, 0, 0)), 29221.0);
  EXPECT_DOUBLE_EQ(DosDateTimeToDateTime(DosDate(2000, 1, 1), DosTime(12, 0, 0)), 36526.5);
  EXPECT_DOUBLE_EQ(DosDateTimeToDateTime(DosDate(2024, 2, 29), DosTime(6, 0, 0)), 45351.25);
  EXPECT_DOUBLE_EQ(DosDateTimeToDateTime(DosDate(2107, 12, 31), DosTime(23, 59, 58)), 75971.0 + 86398.0 / 86400);
}

TEST(DosDateTimeToDateTime, RejectsFieldsOutOfRange) {
  // A time word of 30 has zero hours and minutes and a seconds field of 30, which doubles to 60
  // and is out of range. Because 1999 is no leap year, 29 February fails too.
  const std::pair<std::uint16_t, std::uint16_t> bad[] = {
      {DosDate(1999, 0, 1), 0}, {DosDate(1999, 13, 1), 0},        {DosDate(1999, 4, 31), 0},
      {DosDate(1999, 2, 29), 0}, {DosDate(1999, 1, 0), 0},        {DosDate(1999, 1, 1), DosTime(24, 0, 0)},
      {DosDate(1999, 1, 1), DosTime(0, 60, 0)}, {DosDate(1999, 1, 1), 30},
  };
  for (const auto& [date, time] : bad) {
    EXPECT_THROW(DosDateTimeToDateTime(date, time), EConvertError) << std::hex << date << " " << time;
  }
}

TEST(FileTimeToLocalFileTime, ShiftsEveryTimeByTheZonesOffsetOfNow) {
  const FILETIME winter = FromUtc(2023, 1, 15, 12, 0, 0), summer = FromUtc(2023, 7, 15, 12, 0, 0);
  FILETIME local;
  {
    TimeZone zone("UTC0");
    ASSERT_TRUE(FileTimeToLocalFileTime(summer, local));
    EXPECT_EQ(FileTimeValue(local), FileTimeValue(summer));
  }
  {
    TimeZone zone("EST5");
    ASSERT_TRUE(FileTimeToLocalFileTime(summer, local));
    EXPECT_EQ(FileTimeValue(summer) - FileTimeValue(local), 5ull * 3600 * 10'000'000);
  }
  {
    // With daylight saving, winter and summer times get the same shift, so the order
    // of two times never flips at a change of the clocks.
    TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    FILETIME localWinter;
    ASSERT_TRUE(FileTimeToLocalFileTime(winter, localWinter));
    ASSERT_TRUE(FileTimeToLocalFileTime(summer, local));
    EXPECT_EQ(FileTimeValue(local) - FileTimeValue(summer), FileTimeValue(localWinter) - FileTimeValue(winter));
  }
}

TEST(FileTimeToLocalFileTime, ClampsAtBothEndsOfTheRange) {
  FILETIME local;
  {
    TimeZone zone("EST5");
    // Five ticks minus five hours would go below zero, so the result clamps to 0.
    ASSERT_TRUE(FileTimeToLocalFileTime(MakeFileTime(5), local));
    EXPECT_EQ(FileTimeValue(local), 0u);
  }
  {
    TimeZone zone("JST-9");
    // Adding nine hours to five ticks below the maximum would overflow, so the result clamps to
    // the largest value.
    ASSERT_TRUE(FileTimeToLocalFileTime(MakeFileTime(~0ull - 5), local));
    EXPECT_EQ(FileTimeValue(local), ~0ull);
  }
}

}  // namespace
