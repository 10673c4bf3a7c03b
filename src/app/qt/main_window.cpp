/*
 * Builds the main window's widgets, places them from a layout in twips and forwards what happens
 * to them to a shell::Form1. Connect stores the form and ties the widgets' signals to its
 * handlers; window events come through the overridden event methods, and mouse moves over child
 * widgets through eventFilter. All of these meet in Raise, which drops the call while no form is
 * connected, so the resizing done during construction reaches no handler.
 */
#include "app/qt/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>

#include "app/qt/form1_look.h"
#include "shell/form1.h"

namespace dw::app::qt {

// CustomizeWindowHint turns off the default title bar buttons, so the window has only those named
// here and no maximise button, which suits its fixed size.
MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  UseDesignedLook(*this);

  frame2_ = new QGroupBox("Autoscan Option", this);
  check1_ =
      new QCheckBox("Automatically scan when new USB drive is inserted into computer", frame2_);
  frame1_ = new QGroupBox("Select USB Flash Drive To Scan", this);
  combo1_ = new QComboBox(frame1_);
  combo1_->setEditable(false);
  pushButton3_ = new QPushButton("Refresh List", frame1_);
  pushButton2_ = new QPushButton("Start Scanning", this);
  listView1_ = new QTreeView(this);
  listView1_->setRootIsDecorated(false);
  listView1_->setItemsExpandable(false);
  // Equal rows let the view lay out a million lines without measuring each.
  listView1_->setUniformRowHeights(true);
  listView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listView1_->header()->setStretchLastSection(false);
  pushButton1_ = new QPushButton("Clear Log History", this);
  frame3_ = new QGroupBox("Startup Options", this);
  // A Linux desktop starts programs at login, not with Windows.
  check3_ = new QCheckBox("Load this software at login", frame3_);
  check8_ = new QCheckBox("Start in system tray", frame3_);

  // Without tracking, Qt reports mouse moves only while a button is held down.
  setMouseTracking(true);
  // The list gives its viewport, not itself, because a scroll area's mouse events go to the
  // viewport. eventFilter compares against the same object.
  for (QWidget* w : {static_cast<QWidget*>(frame1_), static_cast<QWidget*>(frame2_),
                     static_cast<QWidget*>(frame3_), static_cast<QWidget*>(pushButton1_),
                     static_cast<QWidget*>(pushButton2_), static_cast<QWidget*>(pushButton3_),
                     listView1_->viewport()}) {
    TrackMouse(w);
  }
  ApplyLayout(logicalDpiY());
}

void MainWindow::TrackMouse(QWidget* widget) {
  widget->setMouseTracking(true);
  // An event filter sees the widget's events before the widget does, so the stock buttons and
  // frames need no subclasses.
  widget->installEventFilter(this);
}

// A twip is 1/1440 of an inch, so 1440 twips make 96 pixels at 96 dpi and 144 pixels at 144 dpi.
// Each call sets the fixed size and all positions anew, so it can be repeated for another dpi.
void MainWindow::ApplyLayout(double dpi) {
  setFixedSize(TwipsToPixels(layout::kWindowWidth, dpi), TwipsToPixels(layout::kWindowHeight, dpi));
  PlaceInTwips(frame2_, layout::kFrame2, dpi);
  PlaceInTwips(check1_, layout::kCheck1, dpi);
  PlaceInTwips(frame1_, layout::kFrame1, dpi);
  PlaceInTwips(combo1_, layout::kCombo1, dpi);
  PlaceInTwips(pushButton3_, layout::kPushButton3, dpi);
  PlaceInTwips(pushButton2_, layout::kPushButton2, dpi);
  PlaceInTwips(listView1_, layout::kListView1, dpi);
  PlaceInTwips(pushButton1_, layout::kPushButton1, dpi);
  PlaceInTwips(frame3_, layout::kFrame3, dpi);
  PlaceInTwips(check3_, layout::kCheck3, dpi);
  PlaceInTwips(check8_, layout::kCheck8, dpi);
}

void MainWindow::Centre() {
  QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (s == nullptr) return;
  QRect frame = frameGeometry();
  // The available area leaves out the space reserved for panels and docks.
  frame.moveCenter(s->availableGeometry().center());
  move(frame.topLeft());
}

// The log list and the frames are not touched, so the log can still be scrolled while the commands
// are grey.
void MainWindow::SetCommandsEnabled(bool enabled) {
  for (QWidget* w : {static_cast<QWidget*>(pushButton1_), static_cast<QWidget*>(pushButton2_),
                     static_cast<QWidget*>(pushButton3_), static_cast<QWidget*>(combo1_),
                     static_cast<QWidget*>(check1_), static_cast<QWidget*>(check3_),
                     static_cast<QWidget*>(check8_)}) {
    w->setEnabled(enabled);
  }
}

// Call this once: a second call would add a second set of connections, and each click would then
// run its handler twice. The form is kept as a plain pointer and must live as long as events can
// arrive.
void MainWindow::Connect(shell::Form1& form) {
  form_ = &form;
  // Makes a slot for one handler. The slot keeps only the pointer to the name, so the name must
  // outlive the connection, as a string literal does.
  const auto raise = [this](const char* name, void (shell::Form1::*handler)()) {
    return [this, name, handler] { Raise(name, handler); };
  };
  // toggled comes from the user here: the program's own settings of a box raise its click
  // through the box's control, without the signal.
  connect(check1_, &QCheckBox::toggled, this, raise("Check1_Click", &shell::Form1::Check1_Click));
  connect(check3_, &QCheckBox::toggled, this, raise("Check3_Click", &shell::Form1::Check3_Click));
  connect(check8_, &QCheckBox::toggled, this, raise("Check8_Click", &shell::Form1::Check8_Click));
  // Only the user's picks raise the list's click; the program's selections stay silent.
  connect(combo1_, &QComboBox::activated, this, raise("Combo1_Click", &shell::Form1::Combo1_Click));
  connect(pushButton1_, &QPushButton::clicked, this,
          raise("PushButton1_Click", &shell::Form1::PushButton1_Click));
  connect(pushButton2_, &QPushButton::clicked, this,
          raise("PushButton2_Click", &shell::Form1::PushButton2_Click));
  connect(pushButton3_, &QPushButton::clicked, this,
          raise("PushButton3_Click", &shell::Form1::PushButton3_Click));
}

void MainWindow::Raise(const char* name, void (shell::Form1::*handler)()) {
  if (form_ == nullptr) return;
  shell::Form1& form = *form_;
  // Nothing above this but Qt's event loop, which must never see a failure.
  form.FromWindow(name, [&form, handler] { (form.*handler)(); });
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Minimising can change the state without a resize event, so both events raise Form_Resize. One
  // user action may therefore run it twice.
  if (event->type() == QEvent::WindowStateChange) Raise("Form_Resize", &shell::Form1::Form_Resize);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Raise("Form_Resize", &shell::Form1::Form_Resize);
}

// Runs the two handlers in this order and then accepts the event whatever they did, so neither can
// keep the window open through it. Without a form the window closes as a plain widget.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (form_ == nullptr) return QWidget::closeEvent(event);
  Raise("Form_QueryUnload", &shell::Form1::Form_QueryUnload);
  Raise("Form_Unload", &shell::Form1::Form_Unload);
  event->accept();
}

// Serves moves over the window's own background; plain moves over the tracked widgets are stopped
// in eventFilter.
void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  Raise("Form_MouseMove", &shell::Form1::Form_MouseMove);
  QWidget::mouseMoveEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Clicks, painting and everything else go on to the widget untouched.
  if (event->type() != QEvent::MouseMove || form_ == nullptr) {
    return QWidget::eventFilter(watched, event);
  }
  // A widget can match only one of these comparisons, so one move raises at most one handler.
  if (watched == frame1_) Raise("Frame1_MouseMove", &shell::Form1::Frame1_MouseMove);
  if (watched == frame2_) Raise("Frame2_MouseMove", &shell::Form1::Frame2_MouseMove);
  if (watched == frame3_) Raise("Frame3_MouseMove", &shell::Form1::Frame3_MouseMove);
  if (watched == listView1_->viewport()) {
    Raise("ListView1_MouseMove", &shell::Form1::ListView1_MouseMove);
  }
  if (watched == pushButton1_) Raise("PushButton1_MouseMove", &shell::Form1::PushButton1_MouseMove);
  if (watched == pushButton2_) Raise("PushButton2_MouseMove", &shell::Form1::PushButton2_MouseMove);
  if (watched == pushButton3_) Raise("PushButton3_MouseMove", &shell::Form1::PushButton3_MouseMove);
  // A move with no button held means nothing more to these widgets; passed on, it would reach
  // the frame or window below and undo the pointer just chosen.
  return static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
}

}  // namespace dw::app::qt
