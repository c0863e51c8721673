// Date, time and number formatting of the run time, read with the user's locale.
#pragma once

#include <string>

// A local calendar date and wall-clock time.
struct TDateTime {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0;
  bool operator==(const TDateTime&) const = default;
};

// The current local date and time from the installed clock.
TDateTime Now();

// The clock that Now() reads. Tests replace this; nullptr restores the system clock.
using ClockFunction = TDateTime (*)();
void SetClock(ClockFunction clock);

// Suspends the calling thread for about `milliseconds`.
void Sleep(unsigned milliseconds);

// Formats dt: "ddddd" is the user's short date format and "tt" the user's long time
// format, both from the locale's LC_TIME (the C locale when it cannot be had); every
// other character is copied as it stands.
std::string FormatDateTime(const std::string& format, const TDateTime& dt);

// The decimal separator of the user's locale (LC_NUMERIC), "." when it cannot be had.
char DecimalSeparator();

// Reads a decimal number written with the user's decimal separator: blanks before and
// after, an optional sign, digits with at most one separator, an optional exponent.
// Anything else, or a value beyond the range of double, raises EConvertError.
double StrToFloat(const std::string& text);
