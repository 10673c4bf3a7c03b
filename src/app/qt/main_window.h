#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>

#include "app/qt/form1_layout.h"

namespace dw::shell {
class Form1;
}

namespace dw::app::qt {

// The main window's widgets in their designed places. It decides nothing: each event goes to
// the Form1 handler of the same name once Connect has named the form.
class MainWindow : public QWidget {
 public:
  explicit MainWindow(QWidget* parent = nullptr);

  void Connect(shell::Form1& form);
  // Places every widget for the screen's dots per inch.
  void ApplyLayout(double dpi);
  // Centres the window on its screen.
  void Centre();
  // Greys the commands, the drive list and the check boxes while file work runs, and back.
  void SetCommandsEnabled(bool enabled);

  QGroupBox* frame1() { return frame1_; }
  QGroupBox* frame2() { return frame2_; }
  QGroupBox* frame3() { return frame3_; }
  QCheckBox* check1() { return check1_; }
  QCheckBox* check3() { return check3_; }
  QCheckBox* check8() { return check8_; }
  QComboBox* combo1() { return combo1_; }
  QPushButton* pushButton1() { return pushButton1_; }
  QPushButton* pushButton2() { return pushButton2_; }
  QPushButton* pushButton3() { return pushButton3_; }
  QTreeView* listView1() { return listView1_; }

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Raises a handler of the form from the event loop, reporting what it lets escape.
  void Raise(const char* name, void (shell::Form1::*handler)());
  void TrackMouse(QWidget* widget);

  shell::Form1* form_ = nullptr;
  QGroupBox* frame2_;
  QCheckBox* check1_;
  QGroupBox* frame1_;
  QComboBox* combo1_;
  QPushButton* pushButton3_;
  QPushButton* pushButton2_;
  QTreeView* listView1_;
  QPushButton* pushButton1_;
  QGroupBox* frame3_;
  QCheckBox* check3_;
  QCheckBox* check8_;
};

}  // namespace dw::app::qt
