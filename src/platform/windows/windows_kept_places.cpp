/*
 * Names the folder of the user's kept items and resolves a root string to a place that is present
 * now. A bare drive letter is answered with its volume's label and serial number, other paths with
 * their absolute form alone.
 */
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
    // The backslash matters: "E:" alone means the current folder on that drive, not its root.
    const std::wstring wideRoot = Utf8ToWide(root) + L"\\";
    // No "insert a disk" box for an empty drive.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    wchar_t name[MAX_PATH + 1] = {};
    DWORD serial = 0;
    const bool ready = GetVolumeInformationW(wideRoot.c_str(), name, MAX_PATH + 1, &serial, nullptr,
                                             nullptr, nullptr, 0) != FALSE;
    // The error mode belongs to the whole process, so it is put back before either return.
    SetErrorMode(previous);
    if (!ready) return std::nullopt;
    return DrivePlace{root + "\\", WideToUtf8(name), serial};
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
  // No label or serial number is given, so a folder is told by path alone.
  return DrivePlace{absolute, "", std::nullopt};
}

}  // namespace dw::platform::windows
