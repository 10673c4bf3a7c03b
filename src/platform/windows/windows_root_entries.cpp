/*
 * Turns raw Win32 answers about an entry into plain values that can be compared and reported;
 * GetIdentity tells of failure by its result, AttributeData by throwing.
 */
#include "platform/windows/windows_root_entries.h"

#include "platform/windows/win32_error.h"

namespace dw::platform::windows::root_entries {

bool GetIdentity(HANDLE handle, unsigned long& serial, std::uint64_t& index) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  serial = info.dwVolumeSerialNumber;
  // Widened before the shift, which would otherwise lose the high half: high 1 and low 2 give
  // 0x100000002.
  index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

std::int64_t Ticks(const FILETIME& t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime);
}

WIN32_FILE_ATTRIBUTE_DATA AttributeData(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) ThrowLastError();
  return data;
}

// The order decides: a junction carries both the reparse and the directory flag and must count as
// a link, not a folder.
TreeItem::Kind KindOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return TreeItem::Kind::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return TreeItem::Kind::kFolder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return TreeItem::Kind::kOther;
  return TreeItem::Kind::kFile;
}

}  // namespace dw::platform::windows::root_entries
