#include "platform/windows/windows_kept_places.h"

#include <windows.h>

#include "platform/windows/long_path.h"
#include "platform/windows/text_encoding.h"

namespace dw::platform::windows {

namespace {

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[32768];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
  // With too small a buffer the call returns the size needed, not a length, so such a value counts
  // as unset, like a missing one.
  return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

// The label and serial of the volume a root ("E:\\", a mount folder) stands for; false when it
// is not ready. No "insert a disk" box for an empty drive.
bool VolumeOf(const std::wstring& volumeRoot, std::string& label, DWORD& serial) {
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  wchar_t name[MAX_PATH + 1] = {};
  const bool ready = GetVolumeInformationW(volumeRoot.c_str(), name, MAX_PATH + 1, &serial, nullptr,
                                           nullptr, nullptr, 0) != FALSE;
  SetErrorMode(previous);
  if (ready) label = WideToUtf8(name);
  return ready;
}

// The serial as Windows shows it, "1A2B-3C4D": the volume's identity.
std::string SerialText(DWORD serial) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 28; shift >= 0; shift -= 4) {
    text += kDigits[(serial >> shift) & 15];
    if (shift == 16) text += '-';
  }
  return text;
}

}  // namespace

std::string KeptStoreFolder() {
  std::wstring base = Environment(L"LOCALAPPDATA");
  if (base.empty()) {
    base = Environment(L"USERPROFILE");
    if (!base.empty()) base += L"\\AppData\\Local";
  }
  if (!base.empty() && base.back() != L'\\') base += L'\\';
  return WideToUtf8(base) + "Quillane\\Corvantis Drive Warden Kit\\Kept";
}

std::optional<DrivePlace> WindowsDrivePlaces::Find(const std::string& root) {
  const bool letterRoot =
      root.size() == 2 && root[1] == ':' &&
      ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'));
  if (letterRoot) {
    std::string label;
    DWORD serial = 0;
    if (!VolumeOf(Utf8ToWide(root) + L"\\", label, serial)) return std::nullopt;
    return DrivePlace{root + "\\", label, serial, SerialText(serial)};
  }
  if (root.empty()) return std::nullopt;
  // A relative folder is told by its full path, so a kept entry goes back to the same place.
  wchar_t full[32768];
  const std::wstring given = Utf8ToWide(root);
  const DWORD length = GetFullPathNameW(given.c_str(), 32768, full, nullptr);
  if (length == 0 || length >= 32768) return std::nullopt;
  const std::string absolute = WideToUtf8(std::wstring(full, length));
  const DWORD attributes = GetFileAttributesW(ToWin32Path(absolute).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::nullopt;
  }
  // The volume holding the folder tells who it is: a stick scanned by its folder is recorded by
  // its own label and serial.
  wchar_t volumeRoot[MAX_PATH + 1] = {};
  std::string label;
  DWORD serial = 0;
  if (GetVolumePathNameW(full, volumeRoot, MAX_PATH + 1) == FALSE ||
      !VolumeOf(volumeRoot, label, serial)) {
    return DrivePlace{absolute, "", std::nullopt};
  }
  return DrivePlace{absolute, label, serial, SerialText(serial)};
}

}  // namespace dw::platform::windows
