#include "app/win32/layout.h"

namespace dw::app::win32 {

int TwipsToPixels(int twips, unsigned dpi) {
  const long long scaled = static_cast<long long>(twips) * dpi;
  return static_cast<int>((scaled + (scaled >= 0 ? 720 : -720)) / 1440);
}

PixelRect ToPixels(const TwipRect& r, unsigned dpi) {
  // Edges are scaled, not sizes, so neighbours stay flush at every scale.
  const int left = TwipsToPixels(r.x, dpi);
  const int top = TwipsToPixels(r.y, dpi);
  return {left, top, TwipsToPixels(r.x + r.width, dpi) - left,
          TwipsToPixels(r.y + r.height, dpi) - top};
}

}  // namespace dw::app::win32
