#include <functional>
#include <optional>
#include <string>

#include "app/win32/kept_items_window.h"
#include "platform/platform_error.h"
#include "scan/escaped_text.h"
#include "shell/kept_items_texts.h"

// The Kept Items window's commands: putting the selected entry back, or deleting it for good.

namespace dw::app::win32 {

void KeptItemsWindow::RestoreSelected() {
  const keep::KeptItem* selected = Selected();
  if (selected == nullptr || store_ == nullptr) return;
  const keep::KeptItem item = *selected;  // the refresh below replaces the rows
  if (const auto question = keep::WormRestoreQuestion(item)) {
    if (Show(scan::EscapedText(*question), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
      return;
    }
  }
  try {
    std::optional<std::string> folder;
    keep::RestoreOutcome outcome = keep::RestoreOutcome::kRestored;
    RunWork("Restoring", item, [&](platform::WorkProgress& progress) {
      outcome = store_->Restore(item.id, std::nullopt, &progress);
    });
    if (outcome != keep::RestoreOutcome::kRestored) {
      // Why the chooser opens, before it does.
      Show(shell::RestoreRefusedMessage(item, outcome), MB_OK | MB_ICONINFORMATION);
      folder = folderPrompt_(window_, shell::FolderPromptCaption(item));
      if (!folder) return;  // the user changed their mind
      RunWork("Restoring", item, [&](platform::WorkProgress& progress) {
        store_->Restore(item.id, folder, &progress);
      });
    }
    Refresh();
    OfferToForget(item, folder);
  } catch (const platform::WorkCancelled& cancelled) {
    // Nothing was restored; only what could not be cleaned up is worth a box.
    if (!cancelled.Note().empty()) Show(cancelled.Note(), MB_OK | MB_ICONEXCLAMATION);
    Refresh();
  } catch (const platform::PlatformError& e) {
    Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
    Refresh();
  }
}

void KeptItemsWindow::RunWork(const std::string& what, const keep::KeptItem& item,
                              const std::function<void(platform::WorkProgress&)>& action) {
  platform::RunLongWork(work_, what, keep::KeptEntryText(item), action);
}

void KeptItemsWindow::OfferToForget(const keep::KeptItem& item,
                                    const std::optional<std::string>& folder) {
  if (Show(shell::ForgetRestoredQuestion(item, folder),
           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  try {
    store_->Forget(item.id);
  } catch (const platform::PlatformError& e) {
    Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
  }
  Refresh();
}

void KeptItemsWindow::ForgetSelected() {
  const keep::KeptItem* selected = Selected();
  if (selected == nullptr || store_ == nullptr) return;
  const keep::KeptItem item = *selected;
  // Forgetting cannot be undone, so a hasty Enter keeps the entry.
  if (Show(shell::ForgetQuestion(item), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  try {
    RunWork("Forgetting", item,
            [&](platform::WorkProgress& progress) { store_->Forget(item.id, &progress); });
  } catch (const platform::WorkCancelled&) {
    // Cancelled before the deletion began: the copy is still there.
  } catch (const platform::PlatformError& e) {
    Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
  }
  Refresh();
}

}  // namespace dw::app::win32
