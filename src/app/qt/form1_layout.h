#pragma once

namespace dw::app::qt {

// A control's place in twips (1/1440 inch); inside a frame, relative to the frame.
struct TwipsRect {
  int x, y, width, height;
};

// The main window as designed. The window's size is its inner (client) area.
namespace layout {
inline constexpr int kWindowWidth = 8040;
inline constexpr int kWindowHeight = 5580;
inline constexpr TwipsRect kFrame2{120, 90, 7800, 735};
inline constexpr TwipsRect kCheck1{240, 300, 6060, 285};
inline constexpr TwipsRect kFrame1{120, 900, 7800, 825};
inline constexpr TwipsRect kCombo1{240, 300, 5295, 345};
inline constexpr TwipsRect kPushButton3{5640, 300, 1920, 345};
inline constexpr TwipsRect kPushButton2{120, 1845, 7800, 405};
inline constexpr TwipsRect kListView1{120, 2355, 7800, 1815};
inline constexpr TwipsRect kPushButton1{120, 4275, 7800, 405};
inline constexpr TwipsRect kFrame3{120, 4740, 7800, 735};
inline constexpr TwipsRect kCheck3{240, 300, 3930, 285};
inline constexpr TwipsRect kCheck8{4320, 300, 2340, 285};

inline constexpr int kFontPoints = 9;
}  // namespace layout

inline constexpr int kTwipsPerInch = 1440;

// Twips to pixels at `dpi` dots per inch, rounded to the nearest pixel.
inline int TwipsToPixels(int twips, double dpi) {
  return static_cast<int>(twips * dpi / kTwipsPerInch + 0.5);
}

}  // namespace dw::app::qt
