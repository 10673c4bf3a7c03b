/*
 * Builds a fixed-size window out of stock Qt widgets, all in the constructor and with no signal
 * connected. Sizes and places come from layout constants in twips, turned into pixels with the
 * window's logical dpi.
 */
#include "floor_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

#include "app/qt/form1_look.h"

namespace layout = dw::app::qt::layout;
using dw::app::qt::PlaceInTwips;

FloorWindow::FloorWindow() {
  setWindowTitle("Corvantis Drive Warden Kit");
  dw::app::qt::UseDesignedLook(*this);

  const double dpi = logicalDpiY();
  setFixedSize(dw::app::qt::TwipsToPixels(layout::kWindowWidth, dpi),
               dw::app::qt::TwipsToPixels(layout::kWindowHeight, dpi));
  // Every widget gets a parent, which deletes it along with itself, so the raw pointers need no
  // cleanup.
  auto* frame2 = new QGroupBox("Autoscan Option", this);
  PlaceInTwips(frame2, layout::kFrame2, dpi);
  PlaceInTwips(
      new QCheckBox("Automatically scan when new USB drive is inserted into computer", frame2),
      layout::kCheck1, dpi);
  auto* frame1 = new QGroupBox("Select USB Flash Drive To Scan", this);
  PlaceInTwips(frame1, layout::kFrame1, dpi);
  PlaceInTwips(new QComboBox(frame1), layout::kCombo1, dpi);
  PlaceInTwips(new QPushButton("Refresh List", frame1), layout::kPushButton3, dpi);
  PlaceInTwips(new QPushButton("Start Scanning", this), layout::kPushButton2, dpi);
  auto* list = new QTreeView(this);
  // setModel() takes no ownership; having the list as parent is what frees the model.
  auto* model = new QStandardItemModel(0, 1, list);
  model->setHorizontalHeaderLabels({"Scan History"});
  list->setModel(model);
  list->setRootIsDecorated(false);
  // The only column is also the last one, and stretching it would override the width set next.
  list->header()->setStretchLastSection(false);
  // A twip is 1/1440 inch, so at 96 dpi this is about 467 pixels.
  list->header()->resizeSection(0, dw::app::qt::TwipsToPixels(7000, dpi));
  PlaceInTwips(list, layout::kListView1, dpi);
  PlaceInTwips(new QPushButton("Clear Log History", this), layout::kPushButton1, dpi);
  auto* frame3 = new QGroupBox("Startup Options", this);
  PlaceInTwips(frame3, layout::kFrame3, dpi);
  PlaceInTwips(new QCheckBox("Load this software at login", frame3), layout::kCheck3, dpi);
  PlaceInTwips(new QCheckBox("Start in system tray", frame3), layout::kCheck8, dpi);
}
