#include "app/qt/kept_items_window.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QVBoxLayout>

#include "platform/platform_error.h"
#include "shell/kept_items_texts.h"

namespace dw::app::qt {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QString SizeText(std::int64_t bytes) {
  // The traditional form (1024-based, "KB", "MB") is what file managers show.
  return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString KeptTimeText(std::int64_t secondsSinceEpoch) {
  if (secondsSinceEpoch <= 0) return {};  // an entry whose manifest cannot be read
  return QLocale().toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch), QLocale::ShortFormat);
}

}  // namespace

std::optional<std::string> AskForFolder(QWidget* parent, const QString& caption) {
  const QString folder = QFileDialog::getExistingDirectory(parent, caption);
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

KeptItemsWindow::KeptItemsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), folderPrompt_(&AskForFolder) {
  setWindowTitle(shell::kKeptItemsTitle);
  list_ = new QTreeWidget(this);
  list_->setColumnCount(4);
  list_->setHeaderLabels(
      {shell::kKeptColumn, shell::kDriveColumn, shell::kPathColumn, shell::kSizeColumn});
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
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
  Refresh();
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void KeptItemsWindow::Refresh() {
  // The selection survives a refresh when its entry is still there.
  const keep::KeptItem* selected = Selected();
  const std::string selectedId = selected != nullptr ? selected->id : std::string();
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
  for (const keep::KeptItem& item : items_) {
    auto* row =
        new QTreeWidgetItem(list_, {KeptTimeText(item.keptTime), Q(shell::KeptDriveText(item)),
                                    Q(keep::KeptPathText(item)), SizeText(item.size)});
    row->setToolTip(
        2, Q(item.location.empty() ? item.drivePath : item.drivePath + "\n" + item.location));
    row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    totalBytes += item.size;
    if (!selectedId.empty() && item.id == selectedId) reselect = row;
  }
  for (int column = 0; column < 4; ++column) {
    if (column != 2) list_->resizeColumnToContents(column);
  }
  if (reselect != nullptr) list_->setCurrentItem(reselect);
  total_->setText(Q(shell::KeptTotalText(items_.size(), SizeText(totalBytes).toStdString())));
  UpdateButtons();
}

const keep::KeptItem* KeptItemsWindow::Selected() const {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  if (rows.isEmpty()) return nullptr;
  const int index = list_->indexOfTopLevelItem(rows.front());
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return nullptr;
  return &items_[static_cast<std::size_t>(index)];
}

void KeptItemsWindow::UpdateButtons() {
  const bool any = Selected() != nullptr && store_ != nullptr;
  restore_->setEnabled(any);
  forget_->setEnabled(any);
}

void KeptItemsWindow::RestoreSelected() {
  const keep::KeptItem* selected = Selected();
  if (selected == nullptr || store_ == nullptr) return;
  const keep::KeptItem item = *selected;  // the refresh below replaces the rows
  try {
    std::optional<std::string> folder;
    keep::RestoreOutcome outcome = keep::RestoreOutcome::kRestored;
    RunWork("Restoring", item, [&](platform::WorkProgress& progress) {
      outcome = store_->Restore(item.id, std::nullopt, &progress);
    });
    if (outcome == keep::RestoreOutcome::kNeedsFolder) {
      folder = folderPrompt_(this, Q(shell::FolderPromptCaption(item)));
      if (!folder) return;  // the user changed their mind
      RunWork("Restoring", item, [&](platform::WorkProgress& progress) {
        store_->Restore(item.id, folder, &progress);
      });
    }
    Refresh();
    ShowDone(Q(shell::RestoredText(item, folder)));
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
  platform::InlineWork here;
  (work_ != nullptr ? *work_ : here).Run(what, item.drivePath, action);
}

void KeptItemsWindow::ForgetSelected() {
  const keep::KeptItem* selected = Selected();
  if (selected == nullptr || store_ == nullptr) return;
  const keep::KeptItem item = *selected;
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
  QMessageBox box(QMessageBox::Warning, shell::kKeptItemsTitle, Q(message), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void KeptItemsWindow::ShowDone(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, shell::kKeptItemsTitle, text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace dw::app::qt
