#pragma once

#include <QWidget>

// The floor the program's window is measured against: plain Qt Widgets showing the controls the
// main window shows at start, of the same kinds, with the same texts, font and places, and
// nothing behind them (no settings, drives, history, tray or icon).
class FloorWindow : public QWidget {
 public:
  FloorWindow();
};
