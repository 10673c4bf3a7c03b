#include "platform/windows/windows_drive_source.h"

#include <windows.h>

#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

namespace {

// "E" or "e" gives L"E:\"; anything else is not a drive.
std::wstring RootOf(const std::string& letter) {
  if (letter.size() != 1) ThrowError(ERROR_INVALID_DRIVE);
  char c = letter[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') ThrowError(ERROR_INVALID_DRIVE);
  return std::wstring{static_cast<wchar_t>(c), L':', L'\\'};
}

// Keeps the critical-error box away for the life of one drive query, for this thread only.
class QuietDriveErrors {
 public:
  QuietDriveErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_); }
  ~QuietDriveErrors() { SetThreadErrorMode(old_, nullptr); }
  QuietDriveErrors(const QuietDriveErrors&) = delete;
  QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

 private:
  DWORD old_ = 0;
};

}  // namespace

std::vector<std::string> WindowsDriveSource::DriveLetters() {
  const DWORD mask = GetLogicalDrives();
  if (mask == 0) ThrowLastError();
  std::vector<std::string> letters;
  for (int bit = 0; bit < 26; ++bit) {
    if ((mask & (1u << bit)) != 0) letters.push_back(std::string(1, static_cast<char>('A' + bit)));
  }
  return letters;
}

bool WindowsDriveSource::IsReady(const std::string& letter) {
  const std::wstring root = RootOf(letter);
  QuietDriveErrors quiet;
  // A volume whose root folder cannot be read cannot be scanned either; some drive mappings
  // answer the volume query without anything behind them.
  return GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) !=
             FALSE &&
         GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int WindowsDriveSource::DriveType(const std::string& letter) {
  switch (GetDriveTypeW(RootOf(letter).c_str())) {
    case DRIVE_REMOVABLE:
      return drive_type::kRemovable;
    case DRIVE_FIXED:
      return drive_type::kFixed;
    case DRIVE_REMOTE:
      return drive_type::kNetwork;
    case DRIVE_CDROM:
      return drive_type::kCdRom;
    case DRIVE_RAMDISK:
      return drive_type::kRamDisk;
    default:
      return drive_type::kUnknown;
  }
}

std::string WindowsDriveSource::VolumeName(const std::string& letter) {
  const std::wstring root = RootOf(letter);
  QuietDriveErrors quiet;
  wchar_t name[MAX_PATH + 1] = {};
  if (!GetVolumeInformationW(root.c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr,
                             0)) {
    ThrowLastError();
  }
  return WideToUtf8(name);
}

}  // namespace dw::platform::windows
