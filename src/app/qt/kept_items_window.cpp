#include "app/qt/kept_items_window.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/platform_error.h"
#include "scan/date_text.h"
#include "scan/escaped_text.h"
#include "scan/size_text.h"
#include "shell/kept_items_texts.h"

namespace dw::app::qt {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Names from a drive, one line each.
QString Shown(const std::string& text) {
  return Q(scan::EscapedText(text));
}

std::uint64_t Bytes(std::int64_t size) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
}

}  // namespace

std::optional<std::string> AskForFolder(QWidget* parent, const QString& caption) {
  const QString folder = QFileDialog::getExistingDirectory(parent, caption, QDir::homePath());
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

namespace {

bool AskNoByDefault(QWidget* parent, const QString& text) {
  QMessageBox ask(QMessageBox::Question, shell::kKeptItemsTitle, text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  ask.setTextFormat(Qt::PlainText);
  ask.setDefaultButton(QMessageBox::No);
  ask.setEscapeButton(QMessageBox::No);
  return ask.exec() == QMessageBox::Yes;
}

// The columns, in order.
enum Column { kKept, kDrive, kPath, kWas, kSize, kColumns };

}  // namespace

KeptItemsWindow::KeptItemsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), folderPrompt_(&AskForFolder) {
  setWindowTitle(shell::kKeptItemsTitle);
  list_ = new QTreeWidget(this);
  list_->setColumnCount(kColumns);
  list_->setHeaderLabels({shell::kKeptColumn, shell::kDriveColumn, shell::kPathColumn,
                          shell::kWasColumn, shell::kSizeColumn});
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A long path keeps its start and its end, where "(restored)" shows.
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->header()->setStretchLastSection(false);
  // Every column but the path fits its text, whatever rows come; the path takes the rest.
  for (int column = 0; column < kColumns; ++column) {
    list_->header()->setSectionResizeMode(
        column, column == kPath ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
  total_ = new QLabel(this);
  total_->setTextFormat(Qt::PlainText);
  restore_ = new QPushButton(shell::kRestoreButton, this);
  forget_ = new QPushButton(shell::kForgetButton, this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(total_, 1);
  buttons->addWidget(restore_);
  buttons->addWidget(forget_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(640, 360);

  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { RestoreSelected(); });
  connect(restore_, &QPushButton::clicked, this, [this] { RestoreSelected(); });
  connect(forget_, &QPushButton::clicked, this, [this] { ForgetSelected(); });
  UpdateButtons();
}

void KeptItemsWindow::SetStore(keep::KeptItems* store) {
  store_ = store;
  if (isVisible()) Refresh();
}

void KeptItemsWindow::Open() {
  const bool reopened = !isVisible();
  Refresh();
  // Opened again, it shows the newest entry, whatever was chosen the time before.
  if (reopened && list_->topLevelItemCount() > 0) {
    list_->setCurrentItem(list_->topLevelItem(0));
    list_->scrollToTop();
  }
  if (anchor_ != nullptr && !anchor_->windowIcon().isNull()) setWindowIcon(anchor_->windowIcon());
  if (!isVisible()) Centre();
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void KeptItemsWindow::keyPressEvent(QKeyEvent* event) {
  // Escape closes it, as it does a dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

void KeptItemsWindow::Centre() {
  // On the main window where it is shown, else on the screen it is on.
  QRect around;
  if (anchor_ != nullptr && anchor_->isVisible() && !anchor_->isMinimized()) {
    around = anchor_->frameGeometry();
  } else if (QScreen* screen =
                 anchor_ != nullptr ? anchor_->screen() : QGuiApplication::primaryScreen()) {
    around = screen->availableGeometry();
  }
  if (around.isEmpty()) return;
  QRect frame = frameGeometry();
  frame.moveCenter(around.center());
  move(frame.topLeft());
}

void KeptItemsWindow::Refresh() {
  // The selection survives a refresh where its entries are still there.
  std::vector<std::string> selectedIds;
  for (const keep::KeptItem& item : SelectedItems()) selectedIds.push_back(item.id);
  list_->clear();
  items_.clear();
  if (store_ != nullptr) {
    try {
      items_ = store_->List();
    } catch (const platform::PlatformError& e) {
      ShowFailure(e.what());
    }
  }
  std::int64_t totalBytes = 0;
  QTreeWidgetItem* reselect = nullptr;
  std::vector<QTreeWidgetItem*> alsoSelected;
  for (const keep::KeptItem& item : items_) {
    // An entry whose manifest cannot be read has no time.
    const QString when =
        item.keptTime > 0 ? Q(scan::DateTimeText(*clock_, item.keptTime)) : QString();
    auto* row = new QTreeWidgetItem(
        list_, {when, Shown(shell::KeptDriveText(item)), Shown(keep::KeptPathText(item)),
                Q(keep::KeptKindText(item.kind)), Q(scan::SizeWithBytesText(Bytes(item.size)))});
    QString tip = Shown(keep::KeptEntryText(item));
    if (!item.location.empty()) tip += "\n" + Shown(item.location);
    if (!item.leftNote.empty()) tip += "\n" + Shown(item.leftNote);
    row->setToolTip(kPath, tip);
    row->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
    totalBytes += item.size;
    if (std::find(selectedIds.begin(), selectedIds.end(), item.id) != selectedIds.end()) {
      if (reselect == nullptr) {
        reselect = row;
      } else {
        alsoSelected.push_back(row);
      }
    }
  }
  // The first entry is ready for the buttons when no earlier choice is still there.
  if (reselect == nullptr) reselect = list_->topLevelItem(0);
  // Chosen whatever keys are held meanwhile, which would otherwise add to the choice or take away.
  if (reselect != nullptr) {
    list_->setCurrentItem(reselect, 0,
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  for (QTreeWidgetItem* row : alsoSelected) row->setSelected(true);
  total_->setText(Q(shell::KeptTotalText(items_.size(), scan::SizeText(Bytes(totalBytes)))));
  UpdateButtons();
}

const keep::KeptItem* KeptItemsWindow::Selected() const {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  if (rows.isEmpty()) return nullptr;
  const int index = list_->indexOfTopLevelItem(rows.front());
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return nullptr;
  return &items_[static_cast<std::size_t>(index)];
}

std::vector<keep::KeptItem> KeptItemsWindow::SelectedItems() const {
  std::vector<keep::KeptItem> chosen;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    if (list_->topLevelItem(i)->isSelected() && static_cast<std::size_t>(i) < items_.size()) {
      chosen.push_back(items_[static_cast<std::size_t>(i)]);
    }
  }
  return chosen;
}

void KeptItemsWindow::UpdateButtons() {
  const bool any = Selected() != nullptr && store_ != nullptr;
  restore_->setEnabled(any);
  forget_->setEnabled(any);
}

void KeptItemsWindow::RestoreSelected() {
  if (store_ == nullptr) return;
  // Copies: the refresh after the work replaces the rows.
  const std::vector<keep::KeptItem> chosen = SelectedItems();
  if (chosen.size() == 1) RestoreOne(chosen.front());
  if (chosen.size() > 1) RestoreMany(chosen);
}

void KeptItemsWindow::RestoreMany(const std::vector<keep::KeptItem>& items) {
  const auto worms = static_cast<std::size_t>(
      std::count_if(items.begin(), items.end(),
                    [](const keep::KeptItem& item) { return keep::WormRestoreQuestion(item); }));
  if (worms > 0 && !AskNoByDefault(this, Q(shell::WormRestoreManyQuestion(worms, items.size())))) {
    return;
  }
  std::vector<std::string> restoredIds, refused;
  try {
    RunWork("Restoring", std::to_string(items.size()) + " kept items",
            [&](platform::WorkProgress& progress) {
              for (const keep::KeptItem& item : items) {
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
    if (!cancelled.Note().empty()) ShowFailure(cancelled.Note());
  } catch (const platform::PlatformError& e) {
    ShowFailure(e.what());
  }
  Refresh();
  const std::string done = shell::RestoredManyText(restoredIds.size(), refused);
  if (restoredIds.empty()) {
    ShowDone(Q(done));
    return;
  }
  if (!AskNoByDefault(this, Q(shell::ForgetRestoredManyQuestion(restoredIds.size(), done)))) {
    return;
  }
  try {
    RunWork("Forgetting", std::to_string(restoredIds.size()) + " kept items",
            [&](platform::WorkProgress& progress) {
              for (const std::string& id : restoredIds) store_->Forget(id, &progress);
            });
  } catch (const platform::WorkCancelled&) {
  } catch (const platform::PlatformError& e) {
    ShowFailure(e.what());
  }
  Refresh();
}

void KeptItemsWindow::RestoreOne(const keep::KeptItem& item) {
  if (const auto question = keep::WormRestoreQuestion(item)) {
    if (!AskNoByDefault(this, Shown(*question))) return;
  }
  try {
    std::optional<std::string> folder;
    keep::RestoreOutcome outcome = keep::RestoreOutcome::kRestored;
    RunWork("Restoring", item, [&](platform::WorkProgress& progress) {
      outcome = store_->Restore(item.id, std::nullopt, &progress);
    });
    if (outcome != keep::RestoreOutcome::kRestored) {
      // Why the chooser opens, before it does.
      ShowDone(Q(shell::RestoreRefusedMessage(item, outcome)));
      folder = folderPrompt_(this, Q(shell::FolderPromptCaption(item)));
      if (!folder) return;  // the user changed their mind
      RunWork("Restoring", item, [&](platform::WorkProgress& progress) {
        store_->Restore(item.id, folder, &progress);
      });
    }
    // Names the folder does not take were changed; the user hears which.
    if (const std::string note = store_->RestoreNote(); !note.empty()) {
      ShowDone(Q(scan::EscapedText(note)));
    }
    Refresh();
    OfferToForget(item, folder);
  } catch (const platform::WorkCancelled& cancelled) {
    // Nothing was restored; only what could not be cleaned up is worth a box.
    if (!cancelled.Note().empty()) ShowFailure(cancelled.Note());
    Refresh();
  } catch (const platform::PlatformError& e) {
    ShowFailure(e.what());
    Refresh();
  }
}

void KeptItemsWindow::RunWork(const std::string& what, const keep::KeptItem& item,
                              const std::function<void(platform::WorkProgress&)>& action) {
  RunWork(what, keep::KeptEntryText(item), action);
}

void KeptItemsWindow::RunWork(const std::string& what, const std::string& name,
                              const std::function<void(platform::WorkProgress&)>& action) {
  platform::RunLongWork(work_, what, name, action);
}

void KeptItemsWindow::OfferToForget(const keep::KeptItem& item,
                                    const std::optional<std::string>& folder) {
  QMessageBox ask(QMessageBox::Question, shell::kKeptItemsTitle,
                  Q(shell::ForgetRestoredQuestion(item, folder)),
                  QMessageBox::Yes | QMessageBox::No, this);
  ask.setTextFormat(Qt::PlainText);
  ask.setDefaultButton(QMessageBox::No);
  ask.setEscapeButton(QMessageBox::No);
  if (ask.exec() != QMessageBox::Yes) return;
  try {
    store_->Forget(item.id);
  } catch (const platform::PlatformError& e) {
    ShowFailure(e.what());
  }
  Refresh();
}

void KeptItemsWindow::ForgetSelected() {
  if (store_ == nullptr) return;
  const std::vector<keep::KeptItem> chosen = SelectedItems();
  if (chosen.size() == 1) ForgetOne(chosen.front());
  if (chosen.size() > 1) ForgetMany(chosen);
}

void KeptItemsWindow::ForgetMany(const std::vector<keep::KeptItem>& items) {
  if (!AskNoByDefault(this, Q(shell::ForgetManyQuestion(items.size())))) return;
  try {
    RunWork("Forgetting", std::to_string(items.size()) + " kept items",
            [&](platform::WorkProgress& progress) {
              for (const keep::KeptItem& item : items) store_->Forget(item.id, &progress);
            });
  } catch (const platform::WorkCancelled&) {
    // Cancelled: what was not yet forgotten is still kept, and the list shows which.
  } catch (const platform::PlatformError& e) {
    ShowFailure(e.what());
  }
  Refresh();
}

void KeptItemsWindow::ForgetOne(const keep::KeptItem& item) {
  QMessageBox ask(QMessageBox::Question, shell::kKeptItemsTitle, Q(shell::ForgetQuestion(item)),
                  QMessageBox::Yes | QMessageBox::No, this);
  ask.setTextFormat(Qt::PlainText);
  // Forgetting cannot be undone, so a hasty Enter keeps the entry.
  ask.setDefaultButton(QMessageBox::No);
  if (ask.exec() != QMessageBox::Yes) return;
  try {
    RunWork("Forgetting", item,
            [&](platform::WorkProgress& progress) { store_->Forget(item.id, &progress); });
  } catch (const platform::WorkCancelled&) {
    // Cancelled before the deletion began: the copy is still there.
  } catch (const platform::PlatformError& e) {
    ShowFailure(e.what());
  }
  Refresh();
}

void KeptItemsWindow::ShowFailure(const std::string& message) {
  // The store's messages name entries from drives: shown escaped.
  QMessageBox box(QMessageBox::Warning, shell::kKeptItemsTitle, Shown(message), QMessageBox::Ok,
                  this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void KeptItemsWindow::ShowDone(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, shell::kKeptItemsTitle, text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace dw::app::qt
