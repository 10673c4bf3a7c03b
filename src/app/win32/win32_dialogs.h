#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/dialogs.h"

namespace dw::app::win32 {

// Message boxes owned by the main window. A box without a title of its own carries the
// application title of the moment.
class Win32Dialogs : public platform::Dialogs {
 public:
  Win32Dialogs(HWND owner, std::function<std::string()> applicationTitle)
      : owner_(owner), applicationTitle_(std::move(applicationTitle)) {}

  // The details have no place in a plain message box; the question keeps exactly its text.
  platform::Answer Ask(const std::string& title, const std::string& text,
                       const std::string& details) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ShowFailureReport(const std::string& text) override;

 private:
  int Show(const std::string& title, const std::string& text, UINT style);

  HWND owner_;
  std::function<std::string()> applicationTitle_;
};

}  // namespace dw::app::win32
