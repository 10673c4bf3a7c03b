#pragma once

#include "platform/controls.h"

namespace dw::shell {

// The controls of the main window, as a front end (or a test's fake view) provides them.
struct Form1View {
  platform::MainWindowControl& window;
  platform::CaptionControl& caption;
  platform::PointerControl& pointer;
  platform::FrameControl& frame1;  // "Select USB Flash Drive To Scan"
  platform::FrameControl& frame2;  // "Autoscan Option"
  platform::FrameControl& frame3;  // "Startup Options"
  platform::CheckBoxControl& check1;
  platform::CheckBoxControl& check3;
  platform::CheckBoxControl& check8;
  platform::ComboBoxControl& combo1;
  platform::HistoryListControl& listView1;
};

}  // namespace dw::shell
