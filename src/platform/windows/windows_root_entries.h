#pragma once

// What the parts of a held root on Windows share beyond the held handle: who an open entry is,
// an entry's attribute data, and the kind a walk gives it. Private to WindowsOpenedRoot's files.

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/tree_item.h"

namespace dw::platform::windows::root_entries {

inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The volume serial number and file id of an open entry; false when the system cannot tell.
bool GetIdentity(HANDLE handle, unsigned long& serial, std::uint64_t& index);

// A FILETIME as one count of 100 ns ticks.
std::int64_t Ticks(const FILETIME& t);

// Attributes, size and times of the entry at `path`; throws PlatformError.
WIN32_FILE_ATTRIBUTE_DATA AttributeData(const std::wstring& path);

// The kind a walk gives an entry with these attributes.
TreeItem::Kind KindOf(DWORD attributes);

}  // namespace dw::platform::windows::root_entries
