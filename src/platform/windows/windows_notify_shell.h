#pragma once

#include "platform/windows/tray/notify_shell.h"

namespace dw::platform::windows {

// Texts for the narrow shell calls: the ANSI code page, whose characters may take two bytes
// (double-byte code pages) or up to four (UTF-8 as the process code page).
class AnsiShellText : public ShellTextEncoding {
 public:
  std::string FromUtf8(std::string_view utf8) const override;
  std::size_t CharLength(std::string_view encoded, std::size_t pos) const override;
};

// Shell_NotifyIconA with the native record built from the classic 488-byte one.
class WindowsNotifyShell : public NotifyShell {
 public:
  bool NotifyIcon(std::uint32_t message, const NotifyIconBytes& record) override;
  const ShellTextEncoding& Encoding() const override { return encoding_; }

 private:
  AnsiShellText encoding_;
};

}  // namespace dw::platform::windows
