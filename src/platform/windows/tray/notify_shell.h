#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dw::platform {

// The numbers of the notification-area shell, as Win32 defines them.
namespace tray {
inline constexpr std::uint32_t kNimAdd = 0;
inline constexpr std::uint32_t kNimModify = 1;
inline constexpr std::uint32_t kNimDelete = 2;

inline constexpr std::uint32_t kNifMessage = 1;
inline constexpr std::uint32_t kNifIcon = 2;
inline constexpr std::uint32_t kNifTip = 4;
inline constexpr std::uint32_t kNifInfo = 16;

// The message the shell sends to the icon's window: WM_USER + 101. Its wParam is the icon
// identifier and its lParam one of the mouse or balloon messages below.
inline constexpr std::uint32_t kCallbackMessage = 1125;

inline constexpr std::int32_t kMouseMove = 512;
inline constexpr std::int32_t kLeftButtonDown = 513;
inline constexpr std::int32_t kLeftButtonUp = 514;
inline constexpr std::int32_t kLeftButtonDoubleClick = 515;
inline constexpr std::int32_t kRightButtonDown = 516;
inline constexpr std::int32_t kRightButtonUp = 517;
inline constexpr std::int32_t kRightButtonDoubleClick = 518;
inline constexpr std::int32_t kMiddleButtonDown = 519;
inline constexpr std::int32_t kMiddleButtonUp = 520;
inline constexpr std::int32_t kBalloonShow = 1026;
inline constexpr std::int32_t kBalloonHide = 1027;
inline constexpr std::int32_t kBalloonTimeout = 1028;
inline constexpr std::int32_t kBalloonUserClick = 1029;

// The classic ANSI NOTIFYICONDATA record: 488 bytes, little-endian, handles as 32 bits.
inline constexpr std::size_t kRecordSize = 488;
inline constexpr std::size_t kCbSizeOffset = 0;
inline constexpr std::size_t kWindowOffset = 4;
inline constexpr std::size_t kIdOffset = 8;
inline constexpr std::size_t kFlagsOffset = 12;
inline constexpr std::size_t kCallbackMessageOffset = 16;
inline constexpr std::size_t kIconOffset = 20;
inline constexpr std::size_t kTipOffset = 24;
inline constexpr std::size_t kTipWidth = 128;
inline constexpr std::size_t kStateOffset = 152;
inline constexpr std::size_t kStateMaskOffset = 156;
inline constexpr std::size_t kInfoOffset = 160;
inline constexpr std::size_t kInfoWidth = 256;
inline constexpr std::size_t kTimeoutOffset = 416;
inline constexpr std::size_t kInfoTitleOffset = 420;
inline constexpr std::size_t kInfoTitleWidth = 64;
inline constexpr std::size_t kInfoFlagsOffset = 484;
}  // namespace tray

using NotifyIconBytes = std::array<std::uint8_t, tray::kRecordSize>;

// The code page the shell takes its texts in. The record's text fields are cut by characters of
// this encoding, never inside one.
class ShellTextEncoding {
 public:
  virtual ~ShellTextEncoding() = default;
  virtual std::string FromUtf8(std::string_view utf8) const = 0;
  // Bytes of the character that starts at `pos` of encoded text: at least 1.
  virtual std::size_t CharLength(std::string_view encoded, std::size_t pos) const = 0;
};

// UTF-8 throughout: a process whose code page is UTF-8, and the tests.
class Utf8ShellText : public ShellTextEncoding {
 public:
  std::string FromUtf8(std::string_view utf8) const override { return std::string(utf8); }
  std::size_t CharLength(std::string_view text, std::size_t pos) const override {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    // A broken sequence counts byte by byte, so a cut still lands on a sound boundary.
    while (n < length && pos + n < text.size() &&
           (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) {
      ++n;
    }
    return n;
  }
};

// The Windows notification area, Shell_NotifyIconA, as the Windows tray sends to it.
// `record` is the 488-byte ANSI record whose texts are already in Encoding()'s code page.
// Returns whether the shell accepted the call; callers may ignore it. The 64-bit Windows
// NOTIFYICONDATAA has pointer-sized handles, so a backend copies the fields over (the offsets
// above) rather than passing these bytes on; 32-bit handle values widen by sign extension.
class NotifyShell {
 public:
  virtual ~NotifyShell() = default;
  virtual bool NotifyIcon(std::uint32_t message, const NotifyIconBytes& record) = 0;
  virtual const ShellTextEncoding& Encoding() const = 0;
};

}  // namespace dw::platform
