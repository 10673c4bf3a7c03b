/*
 * Shows the kept items as a five-column list with restore and forget buttons, and does the view's
 * side of the work for `flow_`. Opening, refreshing and the buttons all go into `flow_`, which
 * reaches back through the private KeptItemsView overrides to fill the list, read the selection
 * and put questions. A row is known to both sides only by its index, so the list must keep the
 * order in which ShowList received the rows. The boxes run modally and return once the user has
 * answered.
 */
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

#include "shell/kept_items_texts.h"

namespace dw::app::qt {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The columns, in order.
enum Column { kKept, kDrive, kPath, kWas, kSize, kColumns };

}  // namespace

std::optional<std::string> AskForFolder(QWidget* parent, const QString& caption) {
  const QString folder = QFileDialog::getExistingDirectory(parent, caption, QDir::homePath());
  // A cancelled chooser gives an empty string; turned into nullopt, it cannot be taken for a path.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

KeptItemsWindow::KeptItemsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), folderPrompt_(&AskForFolder) {
  setWindowTitle(shell::kKeptItemsTitle);
  list_ = new QTreeWidget(this);
  // `kColumns` comes last in the enum and so equals the count, 5. The labels here and the texts in
  // ShowList must follow the enum's order.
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
  // Otherwise the header would also stretch the last column, size, against the modes set below.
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
  // The clicked item is not passed on: a plain double click has already selected its row with the
  // first press.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { RestoreSelected(); });
  connect(restore_, &QPushButton::clicked, this, [this] { RestoreSelected(); });
  connect(forget_, &QPushButton::clicked, this, [this] { ForgetSelected(); });
  UpdateButtons();
}

void KeptItemsWindow::SetStore(keep::KeptItems* store) {
  flow_.SetStore(store);
  // A hidden window can wait, as Open reads the store anyway.
  if (isVisible()) Refresh();
}

void KeptItemsWindow::Open() {
  // Taken before show() changes the answer. A minimised window still counts as visible, so it
  // keeps its choice and scroll position.
  const bool reopened = !isVisible();
  // Opened again, it shows the newest entry, whatever was chosen the time before.
  flow_.Refresh(reopened ? shell::KeptItemsFlow::Choice::kNewest
                         : shell::KeptItemsFlow::Choice::kKeep);
  if (reopened) list_->scrollToTop();
  if (anchor_ != nullptr && !anchor_->windowIcon().isNull()) setWindowIcon(anchor_->windowIcon());
  // Only a hidden window is centred; one already open stays where the user put it.
  if (!isVisible()) Centre();
  // show() alone would leave a minimised window minimised.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void KeptItemsWindow::keyPressEvent(QKeyEvent* event) {
  // Escape closes it, as it does a dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Hiding keeps the widget and its rows; the next Open refreshes them.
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
  // Still empty when there is no screen to centre on; the window then stays where it is.
  if (around.isEmpty()) return;
  // The frame is used because move() also places the frame's corner. A 640x360 frame on a 1000x800
  // area at 0,0 lands at 180,220.
  QRect frame = frameGeometry();
  frame.moveCenter(around.center());
  move(frame.topLeft());
}

void KeptItemsWindow::ShowList(const std::vector<shell::KeptItemsRow>& rows,
                               const std::vector<std::size_t>& selected, const std::string& total) {
  list_->clear();
  for (const shell::KeptItemsRow& shown : rows) {
    // The list owns each row and appends it, so row n shows `rows[n]`.
    auto* row = new QTreeWidgetItem(
        list_, {Q(shown.kept), Q(shown.drive), Q(shown.path), Q(shown.was), Q(shown.size)});
    row->setToolTip(kPath, Q(shown.tip));
    row->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
  }
  for (const std::size_t index : selected) {
    // An index outside the list gives null and is skipped.
    QTreeWidgetItem* row = list_->topLevelItem(static_cast<int>(index));
    if (row == nullptr) continue;
    if (index == selected.front()) {
      // Chosen whatever keys are held meanwhile, which would otherwise add to the choice or
      // take away.
      list_->setCurrentItem(row, 0,
                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
      // Adds to the selection, so it must follow the front row, which clears it: for {2, 4}, row 2
      // replaces everything and row 4 joins it.
      row->setSelected(true);
    }
  }
  total_->setText(Q(total));
  // The store may have changed while the selection stayed empty, so the buttons are not left to
  // the selection signal.
  UpdateButtons();
}

std::vector<std::size_t> KeptItemsWindow::SelectedRows() const {
  std::vector<std::size_t> chosen;
  // Walking the rows gives ascending indexes whatever the order of clicking: row 3 chosen before
  // row 0 still yields {0, 3}. They hold until ShowList next replaces the rows.
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    if (list_->topLevelItem(i)->isSelected()) chosen.push_back(static_cast<std::size_t>(i));
  }
  return chosen;
}

void KeptItemsWindow::UpdateButtons() {
  const bool any = !list_->selectedItems().isEmpty() && flow_.Store() != nullptr;
  restore_->setEnabled(any);
  forget_->setEnabled(any);
}

bool KeptItemsWindow::Ask(const std::string& text, Tone) {
  QMessageBox ask(QMessageBox::Question, shell::kKeptItemsTitle, Q(text),
                  QMessageBox::Yes | QMessageBox::No, this);
  ask.setTextFormat(Qt::PlainText);
  // Enter, Escape and the close box all mean No; only a deliberate Yes returns true.
  ask.setDefaultButton(QMessageBox::No);
  ask.setEscapeButton(QMessageBox::No);
  return ask.exec() == QMessageBox::Yes;
}

std::optional<std::string> KeptItemsWindow::ChooseFolder(const std::string& caption) {
  // The prompt must not be an empty function, as calling one throws.
  return folderPrompt_(this, Q(caption));
}

void KeptItemsWindow::ShowFailure(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, shell::kKeptItemsTitle, Q(text), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void KeptItemsWindow::Tell(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, shell::kKeptItemsTitle, Q(text), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace dw::app::qt
