/*
 * Reads the system clocks and writes times as text through a locale object that the constructor
 * makes and the destructor frees. Now and Local break a time_t into calendar fields, while
 * ShortDate and LongTime pass such fields to Format, which rebuilds a struct tm from them.
 */
#include "platform/linux/linux_clock.h"

#include <langinfo.h>
#include <time.h>

#include <chrono>

namespace dw::platform::linux_backend {

LinuxClock::LinuxClock(const char* localeName)
    : locale_(::newlocale(LC_TIME_MASK, localeName, static_cast<locale_t>(nullptr))) {
  // An unknown locale in the environment falls back to the portable one.
  if (locale_ == static_cast<locale_t>(nullptr)) {
    locale_ = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  }
}

LinuxClock::~LinuxClock() {
  if (locale_ != static_cast<locale_t>(nullptr)) ::freelocale(locale_);
}

LocalDateTime LinuxClock::Now() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  // struct tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes 2024 and
  // 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

LocalDateTime LinuxClock::Local(std::int64_t secondsSinceEpoch) {
  const auto when = static_cast<time_t>(secondsSinceEpoch);
  struct tm local {};
  // localtime_r fails when the year does not fit its int field.
  if (::localtime_r(&when, &local) == nullptr) return {1970, 1, 1, 0, 0, 0};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string LinuxClock::Format(const LocalDateTime& t, int item) {
  struct tm parts {};
  parts.tm_year = t.year - 1900;
  parts.tm_mon = t.month - 1;
  parts.tm_mday = t.day;
  parts.tm_hour = t.hour;
  parts.tm_min = t.minute;
  parts.tm_sec = t.second;
  // A negative flag makes mktime work out itself whether daylight saving applies.
  parts.tm_isdst = -1;
  time_t when = ::mktime(&parts);  // fills in the weekday some formats name
  if (when != static_cast<time_t>(-1)) ::localtime_r(&when, &parts);
  const char* format = ::nl_langinfo_l(static_cast<nl_item>(item), locale_);
  char buffer[128];
  const std::size_t n = ::strftime_l(buffer, sizeof buffer, format, &parts, locale_);
  // strftime_l returns 0 when the text does not fit the buffer, which gives an empty string.
  return std::string(buffer, n);
}

std::string LinuxClock::ShortDate(const LocalDateTime& t) {
  return Format(t, D_FMT);
}

std::string LinuxClock::LongTime(const LocalDateTime& t) {
  return Format(t, T_FMT);
}

double LinuxClock::Seconds() {
  using namespace std::chrono;
  // Only the difference between two readings has a meaning; setting the wall clock does not
  // disturb it.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace dw::platform::linux_backend
