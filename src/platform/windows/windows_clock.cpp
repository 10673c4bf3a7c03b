/*
 * Reads the local time, converts Unix seconds to it, formats dates and times for the user's locale
 * and measures elapsed seconds. Calendar values pass through SYSTEMTIME in both directions, and
 * formatting does no time zone conversion, so the text shows the parts it was given. Elapsed time
 * relies on the counter frequency that the constructor stores once.
 */
#include "platform/windows/windows_clock.h"

#include <windows.h>

#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

namespace {

// The weekday and milliseconds stay 0; GetDateFormatEx works out the weekday from the date.
SYSTEMTIME ToSystemTime(const LocalDateTime& t) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDay = static_cast<WORD>(t.day);
  st.wHour = static_cast<WORD>(t.hour);
  st.wMinute = static_cast<WORD>(t.minute);
  st.wSecond = static_cast<WORD>(t.second);
  return st;
}

}  // namespace

WindowsClock::WindowsClock() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);  // never fails on XP and later
  ticksPerSecond_ = static_cast<double>(frequency.QuadPart);
}

LocalDateTime WindowsClock::Now() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

LocalDateTime WindowsClock::Local(std::int64_t secondsSinceEpoch) {
  // FILETIME counts 100-nanosecond steps since 1601-01-01 UTC.
  constexpr std::int64_t kEpochDifference = 11644473600LL;
  // Second 0 becomes 11644473600 * 10000000 = 116444736000000000 ticks. Negative seconds work back
  // to 1601, where the sum reaches 0.
  const auto ticks = static_cast<std::uint64_t>(secondsSinceEpoch + kEpochDifference) * 10000000ULL;
  FILETIME utc{static_cast<DWORD>(ticks & 0xffffffffULL), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utcParts{}, local{};
  // Going through UTC parts applies the daylight saving in force on that date, not today's; the
  // null argument means the current time zone.
  if (FileTimeToSystemTime(&utc, &utcParts) == 0 ||
      SystemTimeToTzSpecificLocalTime(nullptr, &utcParts, &local) == 0) {
    ThrowLastError();
  }
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

std::string WindowsClock::ShortDate(const LocalDateTime& t) {
  const SYSTEMTIME st = ToSystemTime(t);
  wchar_t text[128] = {};
  if (GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, 128, nullptr) ==
      0) {
    ThrowLastError();
  }
  return WideToUtf8(text);
}

std::string WindowsClock::LongTime(const LocalDateTime& t) {
  const SYSTEMTIME st = ToSystemTime(t);
  wchar_t text[128] = {};
  // No flags: the locale's long time format, seconds included.
  if (GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, text, 128) == 0) {
    ThrowLastError();
  }
  return WideToUtf8(text);
}

// Only differences between two results mean anything, and changes to the system clock do not
// affect them.
double WindowsClock::Seconds() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / ticksPerSecond_;
}

}  // namespace dw::platform::windows
