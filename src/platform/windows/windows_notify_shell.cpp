/*
 * Turns a tray icon record, kept as plain bytes at fixed offsets, into the structure
 * Shell_NotifyIconA takes, and supplies the ANSI text encoding and character stepping that go with
 * that call.
 */
#include "platform/windows/windows_notify_shell.h"

#include <windows.h>
// After <windows.h>, whose types it uses.
#include <shellapi.h>

#include <cstring>

#include "platform/windows/text_encoding.h"

namespace dw::platform::windows {

namespace {

// Reads the lowest byte first, whatever the alignment: 01 02 00 00 gives 0x0201, or 513.
std::uint32_t Read32(const NotifyIconBytes& record, std::size_t offset) {
  return static_cast<std::uint32_t>(record[offset]) |
         static_cast<std::uint32_t>(record[offset + 1]) << 8 |
         static_cast<std::uint32_t>(record[offset + 2]) << 16 |
         static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

// Window and icon handles carry 32 significant bits, sign-extended on 64-bit Windows.
template <typename Handle>
Handle HandleAt(const NotifyIconBytes& record, std::size_t offset) {
  // The signed step does the extension: 0xFFFF1234 becomes 0xFFFFFFFFFFFF1234 in 64 bits.
  const auto value = static_cast<std::int32_t>(Read32(record, offset));
  return reinterpret_cast<Handle>(static_cast<INT_PTR>(value));
}

template <std::size_t N>
void CopyText(char (&field)[N], const NotifyIconBytes& record, std::size_t offset) {
  std::memcpy(field, record.data() + offset, N);
  // Text filling the whole field loses its last byte, so the shell finds an end within it.
  field[N - 1] = '\0';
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

bool WindowsNotifyShell::NotifyIcon(std::uint32_t message, const NotifyIconBytes& record) {
  namespace t = tray;
  // Filled field by field, since handles are wider here than in the record on 64-bit Windows.
  NOTIFYICONDATAA data{};
  // The classic layout with balloon fields; the shell takes it by this size.
  data.cbSize = NOTIFYICONDATAA_V2_SIZE;
  data.hWnd = HandleAt<HWND>(record, t::kWindowOffset);
  data.uID = Read32(record, t::kIdOffset);
  data.uFlags = Read32(record, t::kFlagsOffset);
  data.uCallbackMessage = Read32(record, t::kCallbackMessageOffset);
  data.hIcon = HandleAt<HICON>(record, t::kIconOffset);
  CopyText(data.szTip, record, t::kTipOffset);
  data.dwState = Read32(record, t::kStateOffset);
  data.dwStateMask = Read32(record, t::kStateMaskOffset);
  CopyText(data.szInfo, record, t::kInfoOffset);
  data.uTimeout = Read32(record, t::kTimeoutOffset);
  CopyText(data.szInfoTitle, record, t::kInfoTitleOffset);
  data.dwInfoFlags = Read32(record, t::kInfoFlagsOffset);
  return Shell_NotifyIconA(message, &data) != FALSE;
}

}  // namespace dw::platform::windows
