/*
 * Fills the list view from prepared rows, restores the selection, fits the columns and reads the
 * selection back. A row's position in the list is its index in the rows passed to ShowList, and
 * the selected indexes going in and coming out both rely on that. Column widths depend on the
 * texts, so they are fitted after the rows are in, with the path column last because it takes what
 * the others leave.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>

#include "app/win32/kept_items_metrics.h"
#include "app/win32/kept_items_window.h"
#include "platform/windows/text_encoding.h"

// The Kept Items window's list: the rows the flow hands it, the total, the selection.

namespace dw::app::win32 {

using namespace kept_items;

namespace {

using platform::windows::Utf8ToWide;

// The row must already have been inserted: this message sets texts and adds no rows. The cast is
// needed because the structure is shared with calls that write to the buffer; setting a text only
// reads it.
void SetCell(HWND list, int row, int column, const std::wstring& text) {
  LVITEMW cell{};
  cell.iSubItem = column;
  cell.pszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

}  // namespace

void KeptItemsWindow::ShowList(const std::vector<shell::KeptItemsRow>& rows,
                               const std::vector<std::size_t>& selected, const std::string& total) {
  // Clears the old selection along with the rows, so only the indexes passed in end up selected.
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  int row = 0;
  for (const shell::KeptItemsRow& shown : rows) {
    std::wstring when = Utf8ToWide(shown.kept);
    LVITEMW line{};
    line.mask = LVIF_TEXT;
    line.iItem = row;
    line.pszText = when.data();
    // Inserting creates the row with its first column's text; the other cells can be set only
    // after that.
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&line));
    SetCell(list_, row, 1, Utf8ToWide(shown.drive));
    SetCell(list_, row, kPathColumn, Utf8ToWide(shown.path));
    SetCell(list_, row, 3, Utf8ToWide(shown.was));
    SetCell(list_, row, kSizeColumn, Utf8ToWide(shown.size));
    ++row;
  }
  for (const std::size_t index : selected) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // The keyboard focus belongs to one row, so the first selected one gets it and the rest are
    // only selected. An empty selection skips the loop, and front() is not reached.
    state.state = index == selected.front() ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&state));
  }
  FitColumns();
  SetWindowTextW(total_, Utf8ToWide(total).c_str());
  UpdateButtons();
}

// Every column but the path as wide as its widest text, its heading's included.
void KeptItemsWindow::FitColumns() {
  for (int c = 0; c < kColumns; ++c) {
    if (c == kPathColumn) continue;
    // This autosize measures the cells but not the heading, so the heading is measured separately
    // below and the wider of the two wins. At 96 dpi, cells of 40 under a heading of 60 give
    // max(40, 60 + 16) = 76.
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), LVSCW_AUTOSIZE);
    const auto content = SendMessageW(list_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0);
    const std::wstring heading = Utf8ToWide(kHeaders[c]);
    const auto headingWidth =
        SendMessageW(list_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(heading.c_str())) +
        Scaled(16);
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c),
                 MAKELPARAM(static_cast<int>(std::max(content, headingWidth)), 0));
  }
  FitPathColumn();
}

// The path takes the room the other columns leave, so that all of them show at any width; a
// path longer than that room is cut, and shows whole in the window's other texts.
void KeptItemsWindow::FitPathColumn() {
  RECT client{};
  GetClientRect(list_, &client);
  int others = 0;
  for (int c = 0; c < kColumns; ++c) {
    if (c != kPathColumn) {
      others +=
          static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    }
  }
  // At 96 dpi, a list 700 wide with 460 taken leaves the path 240. With 620 taken only 80 would be
  // left, so the path gets its minimum of 120 and the columns together are wider than the list.
  const int room = static_cast<int>(client.right) - others;
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(kPathColumn),
               MAKELPARAM(std::max(room, Scaled(120)), 0));
}

std::vector<std::size_t> KeptItemsWindow::SelectedRows() const {
  std::vector<std::size_t> chosen;
  LRESULT row = -1;
  // The search starts after the row it is given, so -1 begins at the top, and a result of -1 ends
  // the loop. The indexes come out in ascending order, and the vector is empty when nothing is
  // selected.
  while ((row = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) >=
         0) {
    chosen.push_back(static_cast<std::size_t>(row));
  }
  return chosen;
}

void KeptItemsWindow::SelectAll() {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  // An item index of -1 applies the state to every row. The focus is not in the mask, so it stays
  // on its row.
  SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
}

// Both buttons need a selected row and a store. Asking for the first selected row is enough, as
// the number of rows does not matter here.
void KeptItemsWindow::UpdateButtons() {
  const bool any =
      SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0 &&
      flow_.Store() != nullptr;
  EnableWindow(restore_, any);
  EnableWindow(forget_, any);
}

}  // namespace dw::app::win32
