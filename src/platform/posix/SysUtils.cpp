// The locale-dependent parts of the run time's formatting, read from the user's
// environment (LC_ALL, LC_TIME / LC_NUMERIC, LANG) whatever the process's own setlocale
// state is.
#include "platform/SysUtils.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>

#include <ctime>

namespace {

// A locale object for one category of the user's environment; the C locale when the
// named locale is not installed.
class UserLocale {
 public:
  explicit UserLocale(int category_mask) {
    loc_ = newlocale(category_mask, "", static_cast<locale_t>(0));
    if (!loc_) loc_ = newlocale(category_mask, "C", static_cast<locale_t>(0));
  }
  ~UserLocale() {
    if (loc_) freelocale(loc_);
  }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;
  locale_t Get() const { return loc_; }

 private:
  locale_t loc_;
};

std::tm ToTm(const TDateTime& dt) {
  std::tm tm{};
  tm.tm_year = dt.Year - 1900;
  tm.tm_mon = dt.Month - 1;
  tm.tm_mday = dt.Day;
  tm.tm_hour = dt.Hour;
  tm.tm_min = dt.Minute;
  tm.tm_sec = dt.Second;
  tm.tm_isdst = -1;
  // Fills in the weekday and day of year, which some formats name.
  std::tm copy = tm;
  if (mktime(&copy) != static_cast<time_t>(-1)) {
    tm.tm_wday = copy.tm_wday;
    tm.tm_yday = copy.tm_yday;
  }
  return tm;
}

std::string Format(const char* pattern, const std::tm& tm, locale_t loc) {
  char buffer[256];
  const std::size_t n = loc ? strftime_l(buffer, sizeof buffer, pattern, &tm, loc)
                            : strftime(buffer, sizeof buffer, pattern, &tm);
  return std::string(buffer, n);
}

}  // namespace

TDateTime SystemNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return TDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string SystemShortDate(const TDateTime& dt) {
  const UserLocale locale(LC_TIME_MASK);
  const locale_t loc = locale.Get();
  return Format(loc ? nl_langinfo_l(D_FMT, loc) : "%m/%d/%y", ToTm(dt), loc);
}

std::string SystemLongTime(const TDateTime& dt) {
  const UserLocale locale(LC_TIME_MASK);
  const locale_t loc = locale.Get();
  return Format(loc ? nl_langinfo_l(T_FMT, loc) : "%H:%M:%S", ToTm(dt), loc);
}

char DecimalSeparator() {
  const UserLocale locale(LC_NUMERIC_MASK);
  if (!locale.Get()) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, locale.Get());
  return (radix && radix[0] && !radix[1]) ? radix[0] : '.';
}

void Sleep(unsigned milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
