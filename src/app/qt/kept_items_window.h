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
#include "shell/kept_items_flow.h"
#include "shell/kept_items_view.h"

namespace dw::app::qt {

// The window over the store of kept items: what is kept (newest first) with the total size, and
// the two things a user can do with an entry, put it back or delete it for good. It shows what
// the flow behind it decides and forwards its buttons there.
class KeptItemsWindow : public QWidget, private shell::KeptItemsView {
 public:
  // Asks the user for the folder an entry goes back into; nothing when the user cancels.
  using FolderPrompt =
      std::function<std::optional<std::string>(QWidget* parent, const QString& caption)>;

  explicit KeptItemsWindow(QWidget* parent = nullptr);

  // The store the window shows; none shows an empty list.
  void SetStore(keep::KeptItems* store);
  // Runs restoring and forgetting while the windows keep painting; none runs them here.
  void SetWork(platform::LongWork* work) { flow_.SetWork(work); }
  // Tests answer the folder question themselves.
  void SetFolderPrompt(FolderPrompt prompt) { folderPrompt_ = std::move(prompt); }
  // The clock that shows kept times in the user's local time; the desktop's by default.
  void SetClock(platform::Clock& clock) { flow_.SetClock(clock); }
  // The main window: the window opens centred on it and takes its icon.
  void SetAnchor(QWidget* anchor) { anchor_ = anchor; }

  // Shows the window with a fresh list, in front; centred on the main window when it was
  // hidden, with the first entry selected.
  void Open();
  // Reads the store again.
  void Refresh() { flow_.Refresh(); }
  // The buttons' actions, on the selected entries (Ctrl+A, Shift and Ctrl choose several):
  // one question for all of them, then one piece of work.
  void RestoreSelected() { flow_.RestoreSelected(); }
  void ForgetSelected() { flow_.ForgetSelected(); }

  QTreeWidget* list() { return list_; }
  QLabel* total() { return total_; }
  QPushButton* restoreButton() { return restore_; }
  QPushButton* forgetButton() { return forget_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool Ask(const std::string& text, Tone tone) override;
  void Tell(const std::string& text) override;
  void ShowFailure(const std::string& text) override;
  std::optional<std::string> ChooseFolder(const std::string& caption) override;
  void ShowList(const std::vector<shell::KeptItemsRow>& rows,
                const std::vector<std::size_t>& selected, const std::string& total) override;
  std::vector<std::size_t> SelectedRows() const override;
  void UpdateButtons();
  void Centre();

  FolderPrompt folderPrompt_;
  platform::linux_backend::LinuxClock ownClock_;
  shell::KeptItemsFlow flow_{*this, ownClock_};
  QWidget* anchor_ = nullptr;
  QTreeWidget* list_;
  QLabel* total_;
  QPushButton* restore_;
  QPushButton* forget_;
};

// The folder question of the desktop: QFileDialog's folder chooser, opening in the home folder.
std::optional<std::string> AskForFolder(QWidget* parent, const QString& caption);

}  // namespace dw::app::qt
