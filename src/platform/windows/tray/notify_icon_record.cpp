#include "platform/windows/tray/notify_icon_record.h"

#include <algorithm>
#include <cstring>

namespace dw::platform::windows {
namespace {

namespace tray = platform::tray;

void PutU32(platform::NotifyIconBytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

std::uint32_t GetU32(const platform::NotifyIconBytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  }
  return value;
}

void PutText(platform::NotifyIconBytes& bytes, std::size_t offset, std::size_t width,
             const std::optional<std::string>& text, const platform::ShellTextEncoding& encoding) {
  if (!text) return;
  const std::string encoded = encoding.FromUtf8(*text);
  // Room for the NUL; whole characters only.
  std::size_t length = 0;
  while (length < encoded.size()) {
    const std::size_t next =
        length + std::max<std::size_t>(1, encoding.CharLength(encoded, length));
    if (next > width - 1) break;
    length = next;
  }
  std::memcpy(bytes.data() + offset, encoded.data(), length);
  bytes[offset + length] = 0;
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(offset + length + 1),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + width), std::uint8_t{' '});
}

std::string GetText(const platform::NotifyIconBytes& bytes, std::size_t offset, std::size_t width) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data() + offset);
  return std::string(begin, std::find(begin, begin + width, '\0'));
}

}  // namespace

platform::NotifyIconBytes SerializeNotifyIconRecord(const NotifyIconRecord& record,
                                                    const platform::ShellTextEncoding& encoding) {
  platform::NotifyIconBytes bytes{};
  PutU32(bytes, tray::kCbSizeOffset, record.cbSize);
  PutU32(bytes, tray::kWindowOffset, record.hWnd);
  PutU32(bytes, tray::kIdOffset, static_cast<std::uint32_t>(record.uID));
  PutU32(bytes, tray::kFlagsOffset, record.uFlags);
  PutU32(bytes, tray::kCallbackMessageOffset, record.uCallbackMessage);
  PutU32(bytes, tray::kIconOffset, record.hIcon);
  PutText(bytes, tray::kTipOffset, tray::kTipWidth, record.szTip, encoding);
  PutU32(bytes, tray::kStateOffset, record.dwState);
  PutU32(bytes, tray::kStateMaskOffset, record.dwStateMask);
  PutText(bytes, tray::kInfoOffset, tray::kInfoWidth, record.szInfo, encoding);
  PutU32(bytes, tray::kTimeoutOffset, record.uTimeout);
  PutText(bytes, tray::kInfoTitleOffset, tray::kInfoTitleWidth, record.szInfoTitle, encoding);
  PutU32(bytes, tray::kInfoFlagsOffset, record.dwInfoFlags);
  return bytes;
}

NotifyIconRecord ParseNotifyIconRecord(const platform::NotifyIconBytes& bytes) {
  NotifyIconRecord record;
  record.cbSize = GetU32(bytes, tray::kCbSizeOffset);
  record.hWnd = GetU32(bytes, tray::kWindowOffset);
  record.uID = static_cast<std::int32_t>(GetU32(bytes, tray::kIdOffset));
  record.uFlags = GetU32(bytes, tray::kFlagsOffset);
  record.uCallbackMessage = GetU32(bytes, tray::kCallbackMessageOffset);
  record.hIcon = GetU32(bytes, tray::kIconOffset);
  record.szTip = GetText(bytes, tray::kTipOffset, tray::kTipWidth);
  record.dwState = GetU32(bytes, tray::kStateOffset);
  record.dwStateMask = GetU32(bytes, tray::kStateMaskOffset);
  record.szInfo = GetText(bytes, tray::kInfoOffset, tray::kInfoWidth);
  record.uTimeout = GetU32(bytes, tray::kTimeoutOffset);
  record.szInfoTitle = GetText(bytes, tray::kInfoTitleOffset, tray::kInfoTitleWidth);
  record.dwInfoFlags = GetU32(bytes, tray::kInfoFlagsOffset);
  return record;
}

}  // namespace dw::platform::windows
