#include "floor_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

#include "app/qt/form1_layout.h"

namespace {

namespace layout = dw::app::qt::layout;

void Place(QWidget* widget, const dw::app::qt::TwipsRect& r, double dpi) {
  using dw::app::qt::TwipsToPixels;
  widget->setGeometry(TwipsToPixels(r.x, dpi), TwipsToPixels(r.y, dpi), TwipsToPixels(r.width, dpi),
                      TwipsToPixels(r.height, dpi));
}

}  // namespace

FloorWindow::FloorWindow() {
  setWindowTitle("Corvantis Drive Warden Kit");
  QFont font("Arial", layout::kFontPoints, QFont::Bold);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  const double dpi = logicalDpiY();
  setFixedSize(dw::app::qt::TwipsToPixels(layout::kWindowWidth, dpi),
               dw::app::qt::TwipsToPixels(layout::kWindowHeight, dpi));
  auto* frame2 = new QGroupBox("Autoscan Option", this);
  Place(frame2, layout::kFrame2, dpi);
  Place(new QCheckBox("Automatically scan when new USB drive is inserted into computer", frame2),
        layout::kCheck1, dpi);
  auto* frame1 = new QGroupBox("Select USB Flash Drive To Scan", this);
  Place(frame1, layout::kFrame1, dpi);
  Place(new QComboBox(frame1), layout::kCombo1, dpi);
  Place(new QPushButton("Refresh List", frame1), layout::kPushButton3, dpi);
  Place(new QPushButton("Start Scanning", this), layout::kPushButton2, dpi);
  auto* list = new QTreeView(this);
  auto* model = new QStandardItemModel(0, 1, list);
  model->setHorizontalHeaderLabels({"Scan History"});
  list->setModel(model);
  list->setRootIsDecorated(false);
  list->header()->setStretchLastSection(false);
  list->header()->resizeSection(0, dw::app::qt::TwipsToPixels(7000, dpi));
  Place(list, layout::kListView1, dpi);
  Place(new QPushButton("Clear Log History", this), layout::kPushButton1, dpi);
  auto* frame3 = new QGroupBox("Startup Options", this);
  Place(frame3, layout::kFrame3, dpi);
  Place(new QCheckBox("Load this software at login", frame3), layout::kCheck3, dpi);
  Place(new QCheckBox("Start in system tray", frame3), layout::kCheck8, dpi);
}
