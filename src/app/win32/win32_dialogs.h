#pragma once

#include <windows.h>
// After <windows.h>, whose types it uses.
#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/dialogs.h"

namespace dw::app::win32 {

// TaskDialogIndirect as comctl32 6 exports it.
using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog of the common controls the program runs with, or null where they have none
// (comctl32 older than 6, as without the manifest).
TaskDialogFunction FindTaskDialog();

// Message boxes owned by the main window. A box without a title of its own carries the
// application title of the moment.
class Win32Dialogs : public platform::Dialogs {
 public:
  Win32Dialogs(HWND owner, std::function<std::string()> applicationTitle,
               TaskDialogFunction taskDialog = FindTaskDialog())
      : owner_(owner), applicationTitle_(std::move(applicationTitle)), taskDialog_(taskDialog) {}

  // A task dialog with the question's title and text, Yes (the default) and No, and the details
  // behind "Show Details"; Escape and the close box answer No. A plain message box only where
  // no task dialog can be made.
  platform::Answer Ask(const std::string& title, const std::string& text,
                       const std::string& details) override;
  // The same question without details, No the default button.
  platform::Answer AskNoByDefault(const std::string& title, const std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ShowFailureReport(const std::string& text) override;
  // Answers the task dialog open now No, as its drive went away.
  void CloseQuestion() override;

  // The task dialog of the question waiting for its answer.
  struct OpenQuestion {
    int defaultButton;
    HWND dialog;  // set once the dialog exists
  };

 private:
  int Show(const std::string& title, const std::string& text, UINT style);
  // Asks once, with `defaultButton` (IDYES or IDNO) the one Enter presses.
  platform::Answer AskOnce(const std::string& title, const std::string& text,
                           const std::string& details, int defaultButton);
  // The button that ended the task dialog (IDYES, IDNO, or IDCANCEL when it was cancelled), or
  // nothing when the dialog could not be made.
  std::optional<int> ShowTaskDialog(const std::string& title, const std::string& text,
                                    const std::string& details, int defaultButton);

  HWND owner_;
  std::function<std::string()> applicationTitle_;
  TaskDialogFunction taskDialog_;
  OpenQuestion* open_ = nullptr;
};

}  // namespace dw::app::win32
