#pragma once

#include "fakes/fake_check_box.h"
#include "fakes/fake_combo_box.h"
#include "fakes/fake_controls.h"
#include "fakes/fake_pointer.h"
#include "fakes/fake_window.h"
#include "shell/form1.h"
#include "shell/form1_view.h"

namespace dw::fakes {

// The main window's controls in memory, wired to a Form1 as a front end wires its widgets:
// setting a check box raises its click handler.
struct FakeForm1View {
  FakeMainWindow window;
  FakeCaption caption;
  FakePointer pointer;
  FakeFrame frame1, frame2, frame3;
  FakeCheckBox check1, check3, check8;
  FakeComboBox combo1;
  FakeHistoryList listView1;

  shell::Form1View View() {
    return {window, caption, pointer, frame1, frame2,   frame3,
            check1, check3,  check8,  combo1, listView1};
  }
  void Wire(shell::Form1& form) {
    check1.onClick = [&form] { form.Check1_Click(); };
    check3.onClick = [&form] { form.Check3_Click(); };
    check8.onClick = [&form] { form.Check8_Click(); };
  }
  // The user picks an entry: the list raises its click.
  void Pick(shell::Form1& form, int index) {
    combo1.SetListIndex(index);
    form.Combo1_Click();
  }
  // The user ticks or unticks a box.
  void Click(FakeCheckBox& box) { box.SetChecked(!box.checked); }
};

}  // namespace dw::fakes
