#pragma once

namespace dw::app::win32 {

// A place in the main window's client area, in twips (1/1440 inch), as the window was designed.
struct TwipRect {
  int x, y, width, height;
};

// The designed window: controls inside a frame are placed relative to it, so their places here
// add the frame's corner.
namespace layout {
inline constexpr TwipRect kClient{0, 0, 8040, 5580};
inline constexpr TwipRect kFrame2{120, 90, 7800, 735};
inline constexpr TwipRect kCheck1{120 + 240, 90 + 300, 6060, 285};
inline constexpr TwipRect kFrame1{120, 900, 7800, 825};
inline constexpr TwipRect kCombo1{120 + 240, 900 + 300, 5295, 345};
inline constexpr TwipRect kPushButton3{120 + 5640, 900 + 300, 1920, 345};
inline constexpr TwipRect kPushButton2{120, 1845, 7800, 405};
inline constexpr TwipRect kListView1{120, 2355, 7800, 1815};
inline constexpr TwipRect kPushButton1{120, 4275, 7800, 405};
inline constexpr TwipRect kFrame3{120, 4740, 7800, 735};
inline constexpr TwipRect kCheck3{120 + 240, 4740 + 300, 3930, 285};
inline constexpr TwipRect kCheck8{120 + 4320, 4740 + 300, 2340, 285};
inline constexpr int kFontPoints = 9;
}  // namespace layout

// Twips to pixels at `dpi` dots per inch, rounded to the nearest pixel.
int TwipsToPixels(int twips, unsigned dpi);

struct PixelRect {
  int x, y, width, height;
};
PixelRect ToPixels(const TwipRect& r, unsigned dpi);

}  // namespace dw::app::win32
