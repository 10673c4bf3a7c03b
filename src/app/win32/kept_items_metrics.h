#pragma once

// What the Kept Items window's files share: its columns and its sizes. Private to them.

#include <windows.h>

#include "shell/kept_items_texts.h"

namespace dw::app::win32::kept_items {

inline constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
inline constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
inline constexpr int kListId = 101, kTotalId = 102, kRestoreId = 103, kForgetId = 104;
inline constexpr int kColumns = 5;
inline constexpr int kPathColumn = 2, kSizeColumn = 4;
inline const char* const kHeaders[kColumns] = {shell::kKeptColumn, shell::kDriveColumn,
                                               shell::kPathColumn, shell::kWasColumn,
                                               shell::kSizeColumn};
// Pixels at 100 % scale.
inline constexpr int kMargin = 8, kButtonWidth = 88, kButtonHeight = 26, kWidth = 640,
                     kHeight = 360;
inline constexpr int kMinWidth = 400, kMinHeight = 200;

}  // namespace dw::app::win32::kept_items
