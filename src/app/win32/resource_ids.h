#pragma once

// Resource numbers shared by the resource script and the code.
#define DW_APP_ICON_ID 1
#define DW_TRAY_ICON_ID 2

#ifdef __cplusplus
namespace dw::app::win32 {
inline constexpr int kAppIconId = DW_APP_ICON_ID;
inline constexpr int kTrayIconId = DW_TRAY_ICON_ID;
}  // namespace dw::app::win32
#endif
