#include "shell/kept_items_flow.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform_error.h"
#include "scan/texts/date_text.h"
#include "scan/texts/escaped_text.h"
#include "scan/texts/size_text.h"
#include "shell/kept_items_texts.h"

namespace dw::shell {

namespace {

using Tone = KeptItemsView::Tone;

std::uint64_t Bytes(std::int64_t size) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
}

std::string Many(std::size_t count) {
  return std::to_string(count) + " kept items";
}

}  // namespace

void KeptItemsFlow::Refresh(Choice choice) {
  std::vector<std::string> chosenIds;
  if (choice == Choice::kKeep) {
    for (const keep::KeptItem& item : SelectedItems()) chosenIds.push_back(item.id);
  }
  items_.clear();
  if (store_ != nullptr) {
    try {
      items_ = store_->List();
    } catch (const platform::PlatformError& e) {
      Failed(e.what());
    }
  }
  std::vector<KeptItemsRow> rows;
  std::vector<std::size_t> selected;
  std::int64_t totalBytes = 0;
  for (const keep::KeptItem& item : items_) {
    KeptItemsRow row;
    // An entry whose manifest cannot be read has no time.
    if (item.keptTime > 0) row.kept = scan::DateTimeText(*clock_, item.keptTime);
    row.drive = scan::EscapedText(KeptDriveText(item));
    row.path = scan::EscapedText(keep::KeptPathText(item));
    row.was = keep::KeptKindText(item.kind);
    row.size = scan::SizeWithBytesText(Bytes(item.size));
    row.tip = scan::EscapedText(keep::KeptEntryText(item));
    if (!item.location.empty()) row.tip += "\n" + scan::EscapedText(item.location);
    if (!item.leftNote.empty()) row.tip += "\n" + scan::EscapedText(item.leftNote);
    if (std::find(chosenIds.begin(), chosenIds.end(), item.id) != chosenIds.end()) {
      selected.push_back(rows.size());
    }
    totalBytes += item.size;
    rows.push_back(std::move(row));
  }
  // The first entry is ready for the buttons when no earlier choice is still there.
  if (selected.empty() && !rows.empty()) selected.push_back(0);
  view_.ShowList(rows, selected, KeptTotalText(items_.size(), scan::SizeText(Bytes(totalBytes))));
}

std::vector<keep::KeptItem> KeptItemsFlow::SelectedItems() const {
  std::vector<keep::KeptItem> chosen;
  for (const std::size_t row : view_.SelectedRows()) {
    if (row < items_.size()) chosen.push_back(items_[row]);
  }
  return chosen;
}

void KeptItemsFlow::RestoreSelected() {
  if (store_ == nullptr) return;
  // Copies: the refresh after the work replaces the entries.
  const std::vector<keep::KeptItem> chosen = SelectedItems();
  if (chosen.size() == 1) RestoreOne(chosen.front());
  if (chosen.size() > 1) RestoreMany(chosen);
}

void KeptItemsFlow::ForgetSelected() {
  if (store_ == nullptr) return;
  const std::vector<keep::KeptItem> chosen = SelectedItems();
  if (chosen.size() == 1) ForgetOne(chosen.front());
  if (chosen.size() > 1) ForgetMany(chosen);
}

std::optional<std::string> KeptItemsFlow::FolderInstead(const keep::KeptItem& item,
                                                        keep::RestoreOutcome outcome) {
  // Why the chooser opens, before it does.
  view_.Tell(RestoreRefusedMessage(item, outcome));
  return view_.ChooseFolder(FolderPromptCaption(item));
}

void KeptItemsFlow::RestoreOne(const keep::KeptItem& item) {
  try {
    std::optional<std::string> folder;
    // A stick that is not plugged in is told first, with the folder it can go into instead:
    // whether to let a worm's part back is asked about the restore that can really happen.
    if (store_->DriveAbsent(item)) {
      folder = FolderInstead(item, keep::RestoreOutcome::kDriveAbsent);
      if (!folder) return;  // the user changed their mind
    }
    if (const auto question = keep::WormRestoreQuestion(item)) {
      if (!view_.Ask(scan::EscapedText(*question), Tone::kWarning)) return;
    }
    const std::string name = keep::KeptEntryText(item);
    keep::RestoreOutcome outcome = keep::RestoreOutcome::kRestored;
    RunWork("Restoring", name, [&](platform::WorkProgress& progress) {
      outcome = store_->Restore(item.id, folder, &progress);
    });
    if (outcome != keep::RestoreOutcome::kRestored) {
      folder = FolderInstead(item, outcome);
      if (!folder) return;
      RunWork("Restoring", name, [&](platform::WorkProgress& progress) {
        store_->Restore(item.id, folder, &progress);
      });
    }
    // Names the folder does not take were changed; the user hears which.
    if (const std::string note = store_->RestoreNote(); !note.empty()) {
      view_.Tell(scan::EscapedText(note));
    }
    Refresh();
    OfferToForget(item, folder);
  } catch (const platform::WorkCancelled& cancelled) {
    // Nothing was restored; only what could not be cleaned up is worth a box.
    if (!cancelled.Note().empty()) Failed(cancelled.Note());
    Refresh();
  } catch (const platform::PlatformError& e) {
    Failed(e.what());
    Refresh();
  }
}

void KeptItemsFlow::RestoreMany(const std::vector<keep::KeptItem>& items) {
  std::vector<keep::KeptItem> present;
  std::vector<std::string> restoredIds, refused;
  try {
    // Entries of sticks not plugged in cannot go back; the question is about the others.
    for (const keep::KeptItem& item : items) {
      if (store_->DriveAbsent(item)) {
        refused.push_back(keep::RestoreRefusedText(item, keep::RestoreOutcome::kDriveAbsent));
      } else {
        present.push_back(item);
      }
    }
  } catch (const platform::PlatformError& e) {
    Failed(e.what());
    return;
  }
  const auto worms = static_cast<std::size_t>(
      std::count_if(present.begin(), present.end(),
                    [](const keep::KeptItem& item) { return keep::WormRestoreQuestion(item); }));
  if (worms > 0) {
    const std::string question =
        present.size() == 1 ? scan::EscapedText(*keep::WormRestoreQuestion(present.front()))
                            : WormRestoreManyQuestion(worms, present.size());
    if (!view_.Ask(question, Tone::kWarning)) return;
  }
  try {
    if (!present.empty()) {
      RunWork("Restoring", Many(present.size()), [&](platform::WorkProgress& progress) {
        for (const keep::KeptItem& item : present) {
          const keep::RestoreOutcome outcome = store_->Restore(item.id, std::nullopt, &progress);
          if (outcome == keep::RestoreOutcome::kRestored) {
            restoredIds.push_back(item.id);
          } else {
            refused.push_back(keep::RestoreRefusedText(item, outcome));
          }
        }
      });
    }
  } catch (const platform::WorkCancelled& cancelled) {
    // What was restored before the cancel stays restored; the rest is still kept.
    if (!cancelled.Note().empty()) Failed(cancelled.Note());
  } catch (const platform::PlatformError& e) {
    Failed(e.what());
  }
  Refresh();
  const std::string done = RestoredManyText(restoredIds.size(), refused);
  if (restoredIds.empty()) {
    view_.Tell(done);
    return;
  }
  if (!view_.Ask(ForgetRestoredManyQuestion(restoredIds.size(), done), Tone::kQuestion)) return;
  ForgetAll(restoredIds, Many(restoredIds.size()));
}

void KeptItemsFlow::OfferToForget(const keep::KeptItem& item,
                                  const std::optional<std::string>& folder) {
  if (!view_.Ask(ForgetRestoredQuestion(item, folder), Tone::kQuestion)) return;
  try {
    store_->Forget(item.id);
  } catch (const platform::PlatformError& e) {
    Failed(e.what());
  }
  Refresh();
}

void KeptItemsFlow::ForgetOne(const keep::KeptItem& item) {
  // Forgetting cannot be undone, so a hasty Enter keeps the entry.
  if (!view_.Ask(ForgetQuestion(item), Tone::kQuestion)) return;
  ForgetAll({item.id}, keep::KeptEntryText(item));
}

void KeptItemsFlow::ForgetMany(const std::vector<keep::KeptItem>& items) {
  if (!view_.Ask(ForgetManyQuestion(items.size()), Tone::kQuestion)) return;
  std::vector<std::string> ids;
  for (const keep::KeptItem& item : items) ids.push_back(item.id);
  ForgetAll(ids, Many(ids.size()));
}

void KeptItemsFlow::ForgetAll(const std::vector<std::string>& ids, const std::string& name) {
  try {
    RunWork("Forgetting", name, [&](platform::WorkProgress& progress) {
      for (const std::string& id : ids) store_->Forget(id, &progress);
    });
  } catch (const platform::WorkCancelled&) {
    // A cancel is the user's choice: what was not yet forgotten is still kept, and the list
    // shows which.
  } catch (const platform::PlatformError& e) {
    Failed(e.what());
  }
  Refresh();
}

void KeptItemsFlow::Failed(const std::string& message) {
  // The store's messages name entries from drives: shown escaped.
  view_.ShowFailure(scan::EscapedText(message));
}

void KeptItemsFlow::RunWork(const std::string& what, const std::string& name,
                            const std::function<void(platform::WorkProgress&)>& action) {
  platform::RunLongWork(work_, what, name, action);
}

}  // namespace dw::shell
