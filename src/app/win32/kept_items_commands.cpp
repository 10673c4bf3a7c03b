/*
 * Carries out the window's two commands, restoring and forgetting, for one selected entry or for
 * several at once. Both work on a copy of the selection, run their store calls through RunWork,
 * show failures in message boxes and refresh the list once the store may have changed. A single
 * entry refused at the first try gets a second one in a folder the user picks, while a batch only
 * gathers its refusals. Restoring does not by itself forget an entry: that is a separate question,
 * asked after the restore.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "app/win32/kept_items_window.h"
#include "platform/platform_error.h"
#include "scan/escaped_text.h"
#include "shell/kept_items_texts.h"

// The Kept Items window's commands: putting the selected entries back, or deleting them for good.

namespace dw::app::win32 {

void KeptItemsWindow::RestoreSelected() {
  if (store_ == nullptr) return;
  // Copies: the refresh after the work replaces the rows.
  const std::vector<keep::KeptItem> chosen = SelectedItems();
  // With nothing selected neither branch runs. One entry gets its own flow because only that flow
  // can ask for another folder.
  if (chosen.size() == 1) RestoreOne(chosen.front());
  if (chosen.size() > 1) RestoreMany(chosen);
}

// Restores the entries in turn, then reports once for the whole batch and offers to forget those
// that came back. A cancel or an error ends the loop early, but the report and the offer still
// follow for what was restored until then.
void KeptItemsWindow::RestoreMany(const std::vector<keep::KeptItem>& items) {
  const auto worms = static_cast<std::size_t>(
      std::count_if(items.begin(), items.end(),
                    [](const keep::KeptItem& item) { return keep::WormRestoreQuestion(item); }));
  // One question covers the batch, and anything but Yes drops all of it, the entries that are no
  // worms included. The second button is the default, so Enter means No.
  if (worms > 0 && Show(shell::WormRestoreManyQuestion(worms, items.size()),
                        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  // Declared outside the work so that both lists outlive a cancel or an error thrown from it.
  std::vector<std::string> restoredIds, refused;
  try {
    RunWork("Restoring", std::to_string(items.size()) + " kept items",
            [&](platform::WorkProgress& progress) {
              for (const keep::KeptItem& item : items) {
                // A refusal comes back as an outcome, not as an exception, so one refused entry
                // does not stop those after it.
                const keep::RestoreOutcome outcome =
                    store_->Restore(item.id, std::nullopt, &progress);
                if (outcome == keep::RestoreOutcome::kRestored) {
                  restoredIds.push_back(item.id);
                } else {
                  refused.push_back(keep::RestoreRefusedText(item, outcome));
                }
              }
            });
  } catch (const platform::WorkCancelled& cancelled) {
    // What was restored before the cancel stays restored; the rest is still kept.
    if (!cancelled.Note().empty()) Show(cancelled.Note(), MB_OK | MB_ICONEXCLAMATION);
  } catch (const platform::PlatformError& e) {
    Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
  }
  Refresh();
  const std::string done = shell::RestoredManyText(restoredIds.size(), refused);
  // With five entries, three restored and two refused, the text reports both groups and goes into
  // the question about forgetting the three. With none restored there is nothing to forget, so the
  // text is shown alone.
  if (restoredIds.empty()) {
    Show(done, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (Show(shell::ForgetRestoredManyQuestion(restoredIds.size(), done),
           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  try {
    RunWork("Forgetting", std::to_string(restoredIds.size()) + " kept items",
            [&](platform::WorkProgress& progress) {
              // Only the ids that were really restored are forgotten; refused entries, and those a
              // cancel left untried, stay in the store.
              for (const std::string& id : restoredIds) store_->Forget(id, &progress);
            });
  } catch (const platform::WorkCancelled&) {
  } catch (const platform::PlatformError& e) {
    Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
  }
  Refresh();
}

// Tries without a folder first and, if that is refused, says why and tries again in a folder the
// user chooses. The chosen folder is passed on to OfferToForget and stays empty when the first try
// succeeded.
void KeptItemsWindow::RestoreOne(const keep::KeptItem& item) {
  if (const auto question = keep::WormRestoreQuestion(item)) {
    if (Show(scan::EscapedText(*question), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
      return;
    }
  }
  try {
    std::optional<std::string> folder;
    // Filled in from inside the work through the reference capture, so the result can be read once
    // RunWork has returned.
    keep::RestoreOutcome outcome = keep::RestoreOutcome::kRestored;
    RunWork("Restoring", item, [&](platform::WorkProgress& progress) {
      outcome = store_->Restore(item.id, std::nullopt, &progress);
    });
    if (outcome != keep::RestoreOutcome::kRestored) {
      // Why the chooser opens, before it does.
      Show(shell::RestoreRefusedMessage(item, outcome), MB_OK | MB_ICONINFORMATION);
      folder = folderPrompt_(window_, shell::FolderPromptCaption(item));
      // Leaves without a refresh or an offer to forget, as nothing was restored.
      if (!folder) return;  // the user changed their mind
      RunWork("Restoring", item, [&](platform::WorkProgress& progress) {
        store_->Restore(item.id, folder, &progress);
      });
    }
    // Names the folder does not take were changed; the user hears which.
    if (const std::string note = store_->RestoreNote(); !note.empty())
      Show(scan::EscapedText(note), MB_OK | MB_ICONINFORMATION);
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

// Names the work after the entry; the batches pass a count such as "3 kept items" to the overload
// below instead.
void KeptItemsWindow::RunWork(const std::string& what, const keep::KeptItem& item,
                              const std::function<void(platform::WorkProgress&)>& action) {
  RunWork(what, keep::KeptEntryText(item), action);
}

void KeptItemsWindow::RunWork(const std::string& what, const std::string& name,
                              const std::function<void(platform::WorkProgress&)>& action) {
  platform::RunLongWork(work_, what, name, action);
}

// Catches a failed Forget itself, so the user reads of a deletion that failed and RestoreOne,
// which calls this inside its own try block, does not handle it as a failed restore.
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
  if (store_ == nullptr) return;
  const std::vector<keep::KeptItem> chosen = SelectedItems();
  if (chosen.size() == 1) ForgetOne(chosen.front());
  if (chosen.size() > 1) ForgetMany(chosen);
}

// Asks once for the whole batch, then forgets one entry after another. An error at the third of
// five leaves the first two forgotten and the last two untouched; the refresh shows what remains.
void KeptItemsWindow::ForgetMany(const std::vector<keep::KeptItem>& items) {
  if (Show(shell::ForgetManyQuestion(items.size()), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
      IDYES) {
    return;
  }
  try {
    RunWork("Forgetting", std::to_string(items.size()) + " kept items",
            [&](platform::WorkProgress& progress) {
              for (const keep::KeptItem& item : items) store_->Forget(item.id, &progress);
            });
  } catch (const platform::WorkCancelled&) {
    // Cancelled: what was not yet forgotten is still kept, and the list shows which.
  } catch (const platform::PlatformError& e) {
    Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
  }
  Refresh();
}

void KeptItemsWindow::ForgetOne(const keep::KeptItem& item) {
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
