#pragma once

namespace dw::app::qt {

// Whether Qt serves this program's tray icon as a StatusNotifierItem over D-Bus, rather than as
// a classic (XEmbed) icon. It answers as Qt's desktop themes decide when a tray icon is made: a
// StatusNotifierWatcher on the session bus that reports a registered host. Panels that show such
// items report a click (the item's Activate) and never a double-click. Qt's offscreen and
// minimal platforms have no desktop theme and no D-Bus icons.
bool TrayIconServedOverDBus();

}  // namespace dw::app::qt
