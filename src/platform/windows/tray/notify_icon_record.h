#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/windows/tray/notify_shell.h"

namespace dw::platform::windows {

// One NOTIFYICONDATA record before it goes to the shell. Texts are UTF-8; a text that is not set
// stays all zero bytes in the record, a set one (even empty) is written as text, NUL, blanks.
struct NotifyIconRecord {
  std::uint32_t cbSize = 0;
  std::uint32_t hWnd = 0;
  std::int32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  std::uint32_t hIcon = 0;
  std::optional<std::string> szTip;
  std::uint32_t dwState = 0;
  std::uint32_t dwStateMask = 0;
  std::optional<std::string> szInfo;
  std::uint32_t uTimeout = 0;
  std::optional<std::string> szInfoTitle;
  std::uint32_t dwInfoFlags = 0;
};

// The 488-byte ANSI form. Each text is converted to the shell's code page and cut to its field's
// width less one on a character boundary of that code page.
platform::NotifyIconBytes SerializeNotifyIconRecord(const NotifyIconRecord& record,
                                                    const platform::ShellTextEncoding& encoding);

// Reads a record back as the shell does: each text up to its first NUL, still in the shell's
// code page.
NotifyIconRecord ParseNotifyIconRecord(const platform::NotifyIconBytes& bytes);

}  // namespace dw::platform::windows
