#include "app/win32/win32_dialogs.h"

#include "platform/windows/text_encoding.h"

namespace dw::app::win32 {

namespace win = platform::windows;

TaskDialogFunction FindTaskDialog() {
  // The manifest makes comctl32 6 the one loaded; an older one exports no task dialog.
  HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
  if (comctl == nullptr) comctl = LoadLibraryW(L"comctl32.dll");
  if (comctl == nullptr) return nullptr;
  const FARPROC found = GetProcAddress(comctl, "TaskDialogIndirect");
  // Through the generic function type, which any function pointer may be cast to and from.
  return reinterpret_cast<TaskDialogFunction>(reinterpret_cast<void (*)()>(found));
}

int Win32Dialogs::Show(const std::string& title, const std::string& text, UINT style) {
  // A scan started by an arriving drive may ask while the window is hidden in the tray: the box
  // must still come to the front.
  return MessageBoxW(owner_, win::Utf8ToWide(text).c_str(), win::Utf8ToWide(title).c_str(),
                     style | MB_SETFOREGROUND);
}

int Win32Dialogs::ShowTaskDialog(const std::string& title, const std::string& text,
                                 const std::string& details) {
  const std::wstring wideTitle = win::Utf8ToWide(title);
  const std::wstring wideText = win::Utf8ToWide(text);
  const std::wstring wideDetails = win::Utf8ToWide(details);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner_;
  // No cancellation: like the message box, the question is left only by Yes or No. The dialog
  // comes to the front by itself (no TDF_NO_SET_FOREGROUND), also over a window in the tray.
  // The dialog grows with the question, so a long path is shown whole.
  config.dwFlags = TDF_SIZE_TO_CONTENT;
  config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
  config.pszWindowTitle = wideTitle.c_str();
  config.pszContent = wideText.c_str();
  config.nDefaultButton = IDYES;
  if (!details.empty()) {
    config.pszExpandedInformation = wideDetails.c_str();
    config.pszCollapsedControlText = L"Show details";
    config.pszExpandedControlText = L"Hide details";
  }
  int button = 0;
  if (FAILED(taskDialog_(&config, &button, nullptr, nullptr))) return 0;
  // A dialog that could not be made reports no button of its own.
  return button == IDYES || button == IDNO ? button : 0;
}

platform::Answer Win32Dialogs::Ask(const std::string& title, const std::string& text,
                                   const std::string& details) {
  const std::string shownTitle = title.empty() ? applicationTitle_() : title;
  int button = taskDialog_ != nullptr ? ShowTaskDialog(shownTitle, text, details) : 0;
  // The details have no place in a plain message box; the question keeps exactly its text.
  if (button == 0) button = Show(shownTitle, text, MB_YESNO | MB_DEFBUTTON1);
  return button == IDYES ? platform::Answer::kYes : platform::Answer::kNo;
}

platform::Answer Win32Dialogs::AskNoByDefault(const std::string& title, const std::string& text) {
  const int button =
      Show(title.empty() ? applicationTitle_() : title, text, MB_YESNO | MB_DEFBUTTON2);
  return button == IDYES ? platform::Answer::kYes : platform::Answer::kNo;
}

void Win32Dialogs::ShowMessage(const std::string& title, const std::string& text) {
  Show(title.empty() ? applicationTitle_() : title, text, MB_OK);
}

void Win32Dialogs::ShowFailureReport(const std::string& text) {
  Show("Application Error", text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace dw::app::win32
