#pragma once

#include <windows.h>

namespace dw::app::win32 {

// The scale of the monitor the window is on (96 is 100 %). Older systems without the
// per-monitor calls give the system's scale.
unsigned DpiOf(HWND window);
int SystemMetricForDpi(int metric, unsigned dpi);
// The outer size of a window whose client area is `client`, at `dpi`.
RECT OuterRectForDpi(RECT client, DWORD style, DWORD exStyle, unsigned dpi);

}  // namespace dw::app::win32
