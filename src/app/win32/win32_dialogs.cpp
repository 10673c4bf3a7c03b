#include "app/win32/win32_dialogs.h"

#include "platform/windows/text_encoding.h"

namespace dw::app::win32 {

namespace win = platform::windows;

int Win32Dialogs::Show(const std::string& title, const std::string& text, UINT style) {
  // A scan started by an arriving drive may ask while the window is hidden in the tray: the box
  // must still come to the front.
  return MessageBoxW(owner_, win::Utf8ToWide(text).c_str(), win::Utf8ToWide(title).c_str(),
                     style | MB_SETFOREGROUND);
}

platform::Answer Win32Dialogs::Ask(const std::string& title, const std::string& text,
                                   const std::string& /*details*/) {
  const std::string shownTitle = title.empty() ? applicationTitle_() : title;
  return Show(shownTitle, text, MB_YESNO | MB_DEFBUTTON1) == IDYES ? platform::Answer::kYes
                                                                   : platform::Answer::kNo;
}

void Win32Dialogs::ShowMessage(const std::string& title, const std::string& text) {
  Show(title.empty() ? applicationTitle_() : title, text, MB_OK);
}

void Win32Dialogs::ShowFailureReport(const std::string& text) {
  Show("Application Error", text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace dw::app::win32
