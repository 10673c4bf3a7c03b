#pragma once
// What the screen shows of a window, read back as pixels and kept as a BMP file, so that a test
// can both look at a control's drawing and leave a picture of it in the build folder.
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace dw::test {

struct ScreenCapture {
  RECT area{};  // in screen coordinates
  int width = 0, height = 0, stride = 0;
  std::string pixels;  // 24-bit BGR rows, bottom row first, as a BMP holds them

  // The number of pixels in `screen` (screen coordinates) darker than `limit` in every channel:
  // text drawn in the usual black or dark grey.
  int DarkPixelsIn(const RECT& screen, int limit = 96) const {
    int dark = 0;
    for (LONG y = screen.top; y < screen.bottom; ++y) {
      for (LONG x = screen.left; x < screen.right; ++x) {
        const int column = x - area.left, row = height - 1 - (y - area.top);
        if (column < 0 || column >= width || row < 0 || row >= height) continue;
        const auto* bgr = reinterpret_cast<const std::uint8_t*>(pixels.data()) +
                          static_cast<std::size_t>(row) * stride + column * 3;
        if (bgr[0] < limit && bgr[1] < limit && bgr[2] < limit) ++dark;
      }
    }
    return dark;
  }

  void SaveBmp(const std::string& path) const {
    BITMAPINFOHEADER info = Header();
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  }

  BITMAPINFOHEADER Header() const {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    return info;
  }
};

// Reads the screen under `window`. Wine hands a window's drawing to the X server in batches,
// when its thread next waits for messages or partway through a long repaint, and the screen
// shows only what was handed over: the capture first lets the thread that owns the window
// settle, so that a repaint is never caught halfway.
inline ScreenCapture CaptureWindow(HWND window) {
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    for (int i = 0; i < 3; ++i) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  } else {
    Sleep(300);
  }
  ScreenCapture capture;
  GetWindowRect(window, &capture.area);
  capture.width = capture.area.right - capture.area.left;
  capture.height = capture.area.bottom - capture.area.top;
  capture.stride = (capture.width * 3 + 3) & ~3;
  capture.pixels.assign(static_cast<std::size_t>(capture.stride) * capture.height, '\0');
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, capture.width, capture.height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, capture.width, capture.height, screen, capture.area.left, capture.area.top,
         SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER info = capture.Header();
  GetDIBits(memory, bitmap, 0, capture.height, capture.pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return capture;
}

}  // namespace dw::test
