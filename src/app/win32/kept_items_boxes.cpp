#include <optional>
#include <string>

#include "app/win32/kept_items_window.h"

// The Kept Items window's message boxes and folder question, as the flow behind it asks for
// them.

namespace dw::app::win32 {

bool KeptItemsWindow::Ask(const std::string& text, Tone tone) {
  const UINT icon = tone == Tone::kWarning ? MB_ICONWARNING : MB_ICONQUESTION;
  return Show(text, MB_YESNO | icon | MB_DEFBUTTON2) == IDYES;
}

void KeptItemsWindow::Tell(const std::string& text) {
  Show(text, MB_OK | MB_ICONINFORMATION);
}

void KeptItemsWindow::ShowFailure(const std::string& text) {
  Show(text, MB_OK | MB_ICONEXCLAMATION);
}

std::optional<std::string> KeptItemsWindow::ChooseFolder(const std::string& caption) {
  return folderPrompt_(window_, caption);
}

}  // namespace dw::app::win32
