#include "platform/windows/windows_notify_shell.h"

#include <windows.h>
// After <windows.h>, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/windows/text_encoding.h"
#include "platform/windows/tray/notify_icon_record.h"

namespace dw::platform::windows {

namespace {

// Window and icon handles carry 32 significant bits, sign-extended on 64-bit Windows.
template <typename Handle>
Handle FromRecord(std::uint32_t value) {
  return reinterpret_cast<Handle>(static_cast<INT_PTR>(static_cast<std::int32_t>(value)));
}

template <std::size_t N>
void CopyText(char (&field)[N], const std::optional<std::string>& text) {
  const std::string& value = text ? *text : std::string();
  const std::size_t length = std::min(value.size(), N - 1);
  std::memcpy(field, value.data(), length);
  field[length] = '\0';
}

}  // namespace

std::string AnsiShellText::FromUtf8(std::string_view utf8) const {
  return Utf8ToCodePage(std::string(utf8), CP_ACP);
}

std::size_t AnsiShellText::CharLength(std::string_view encoded, std::size_t pos) const {
  // IsDBCSLeadByteEx knows double-byte code pages, not UTF-8, whose characters may take more than
  // two bytes.
  if (GetACP() == CP_UTF8) return Utf8ShellText().CharLength(encoded, pos);
  const auto lead = static_cast<BYTE>(encoded[pos]);
  // A lead byte at the very end counts as 1, so stepping never passes the text's end. `pos` must
  // lie inside the text.
  return IsDBCSLeadByteEx(CP_ACP, lead) && pos + 1 < encoded.size() ? 2 : 1;
}

bool WindowsNotifyShell::NotifyIcon(std::uint32_t message, const NotifyIconBytes& bytes) {
  const NotifyIconRecord record = ParseNotifyIconRecord(bytes);
  NOTIFYICONDATAA data{};
  // The classic layout with balloon fields; the shell takes it by this size.
  data.cbSize = NOTIFYICONDATAA_V2_SIZE;
  data.hWnd = FromRecord<HWND>(record.hWnd);
  data.uID = static_cast<UINT>(record.uID);
  data.uFlags = record.uFlags;
  data.uCallbackMessage = record.uCallbackMessage;
  data.hIcon = FromRecord<HICON>(record.hIcon);
  CopyText(data.szTip, record.szTip);
  data.dwState = record.dwState;
  data.dwStateMask = record.dwStateMask;
  CopyText(data.szInfo, record.szInfo);
  data.uTimeout = record.uTimeout;
  CopyText(data.szInfoTitle, record.szInfoTitle);
  data.dwInfoFlags = record.dwInfoFlags;
  return Shell_NotifyIconA(message, &data) != FALSE;
}

}  // namespace dw::platform::windows
