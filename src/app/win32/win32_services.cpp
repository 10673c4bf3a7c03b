/*
 * Small system services for the program: its own paths, clock-seeded random fractions, and a skin
 * loader that checks its file can be read and changes nothing on screen.
 */
#include "app/win32/win32_services.h"

#include <windows.h>

#include <chrono>

#include "platform/windows/application_paths.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::app::win32 {

std::string Win32ApplicationInfo::ProgramFile() {
  return platform::windows::ProgramFilePath();
}

std::string Win32ApplicationInfo::Folder() {
  return platform::windows::ApplicationFolder();
}

void ClockSeededRandom::SeedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  // The seed keeps 32 bits, so the upper half of the tick count is folded into the lower first.
  engine_.seed(static_cast<std::mt19937::result_type>(now ^ (now >> 32)));
}

double ClockSeededRandom::NextFraction() {
  // 32 random bits over 2^32: never 1.
  return static_cast<double>(engine_()) / 4294967296.0;
}

void PlainSkin::LoadSkin(const std::string& path, const std::string& /*iniName*/) {
  HANDLE file =
      CreateFileW(platform::windows::Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A file that is missing or cannot be read throws here; otherwise it is closed again unread.
  if (file == INVALID_HANDLE_VALUE) platform::windows::ThrowLastError();
  CloseHandle(file);
}

}  // namespace dw::app::win32
