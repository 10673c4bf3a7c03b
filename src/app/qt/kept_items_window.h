#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keep/kept_items.h"
#include "platform/clock.h"
#include "platform/linux/linux_clock.h"
#include "platform/long_work.h"

namespace dw::app::qt {

// The window over the store of kept items: what is kept (newest first) with the total size, and
// the two things a user can do with an entry, put it back or delete it for good.
class KeptItemsWindow : public QWidget {
 public:
  // Asks the user for the folder an entry goes back into; nothing when the user cancels.
  using FolderPrompt =
      std::function<std::optional<std::string>(QWidget* parent, const QString& caption)>;

  explicit KeptItemsWindow(QWidget* parent = nullptr);

  // The store the window shows; none shows an empty list.
  void SetStore(keep::KeptItems* store);
  // Runs restoring and forgetting while the windows keep painting; none runs them here.
  void SetWork(platform::LongWork* work) { work_ = work; }
  // Tests answer the folder question themselves.
  void SetFolderPrompt(FolderPrompt prompt) { folderPrompt_ = std::move(prompt); }
  // The clock that shows kept times in the user's local time; the desktop's by default.
  void SetClock(platform::Clock& clock) { clock_ = &clock; }
  // The main window: the window opens centred on it and takes its icon.
  void SetAnchor(QWidget* anchor) { anchor_ = anchor; }

  // Shows the window with a fresh list, in front; centred on the main window when it was
  // hidden, with the first entry selected.
  void Open();
  // Reads the store again.
  void Refresh();
  // The buttons' actions, on the selected entries (Ctrl+A, Shift and Ctrl choose several):
  // one question for all of them, then one piece of work.
  void RestoreSelected();
  void ForgetSelected();

  QTreeWidget* list() { return list_; }
  QLabel* total() { return total_; }
  QPushButton* restoreButton() { return restore_; }
  QPushButton* forgetButton() { return forget_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const keep::KeptItem* Selected() const;
  // The selected entries, in the list's order.
  std::vector<keep::KeptItem> SelectedItems() const;
  void RestoreOne(const keep::KeptItem& item);
  void RestoreMany(const std::vector<keep::KeptItem>& items);
  void ForgetOne(const keep::KeptItem& item);
  void ForgetMany(const std::vector<keep::KeptItem>& items);
  void UpdateButtons();
  void ShowFailure(const std::string& message);
  void ShowDone(const QString& text);
  void OfferToForget(const keep::KeptItem& item, const std::optional<std::string>& folder);
  void Centre();

  // Runs `action` through the window's runner, or here when there is none.
  void RunWork(const std::string& what, const keep::KeptItem& item,
               const std::function<void(platform::WorkProgress&)>& action);
  void RunWork(const std::string& what, const std::string& name,
               const std::function<void(platform::WorkProgress&)>& action);

  keep::KeptItems* store_ = nullptr;
  platform::LongWork* work_ = nullptr;
  FolderPrompt folderPrompt_;
  platform::linux_backend::LinuxClock ownClock_;
  platform::Clock* clock_ = &ownClock_;
  QWidget* anchor_ = nullptr;
  std::vector<keep::KeptItem> items_;  // parallel to the list's rows
  QTreeWidget* list_;
  QLabel* total_;
  QPushButton* restore_;
  QPushButton* forget_;
};

// The folder question of the desktop: QFileDialog's folder chooser, opening in the home folder.
std::optional<std::string> AskForFolder(QWidget* parent, const QString& caption);

}  // namespace dw::app::qt
