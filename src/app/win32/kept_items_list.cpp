#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cstdint>

#include "app/win32/kept_items_metrics.h"
#include "app/win32/kept_items_window.h"
#include "platform/platform_error.h"
#include "platform/windows/text_encoding.h"
#include "scan/date_text.h"
#include "scan/escaped_text.h"
#include "scan/size_text.h"
#include "shell/kept_items_texts.h"

// The Kept Items window's list: the store's entries as rows, the total, the selection.

namespace dw::app::win32 {

using namespace kept_items;

namespace {

using platform::windows::Utf8ToWide;

std::uint64_t Bytes(std::int64_t size) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
}

// Names from a drive, one line each.
std::wstring Shown(const std::string& text) {
  return Utf8ToWide(scan::EscapedText(text));
}

void SetCell(HWND list, int row, int column, const std::wstring& text) {
  LVITEMW cell{};
  cell.iSubItem = column;
  cell.pszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

}  // namespace

void KeptItemsWindow::Refresh() {
  // The selection survives a refresh where its entries are still there.
  std::vector<std::string> selectedIds;
  for (const keep::KeptItem& item : SelectedItems()) selectedIds.push_back(item.id);
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  items_.clear();
  if (store_ != nullptr) {
    try {
      items_ = store_->List();
    } catch (const platform::PlatformError& e) {
      Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
    }
  }
  std::int64_t totalBytes = 0;
  int row = 0;
  bool reselected = false;
  for (const keep::KeptItem& item : items_) {
    // An entry whose manifest cannot be read has no time.
    std::wstring when =
        item.keptTime > 0 ? Utf8ToWide(scan::DateTimeText(*clock_, item.keptTime)) : L"";
    LVITEMW line{};
    line.mask = LVIF_TEXT;
    line.iItem = row;
    line.pszText = when.data();
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&line));
    SetCell(list_, row, 1, Shown(shell::KeptDriveText(item)));
    SetCell(list_, row, 2, Shown(keep::KeptPathText(item)));
    SetCell(list_, row, 3, Utf8ToWide(keep::KeptKindText(item.kind)));
    SetCell(list_, row, kSizeColumn, Utf8ToWide(scan::SizeWithBytesText(Bytes(item.size))));
    if (std::find(selectedIds.begin(), selectedIds.end(), item.id) != selectedIds.end()) {
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = reselected ? LVIS_SELECTED : LVIS_SELECTED | LVIS_FOCUSED;
      reselected = true;
      SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&state));
    }
    totalBytes += item.size;
    ++row;
  }
  // The first entry is ready for the buttons when no earlier choice is still there.
  if (!reselected && !items_.empty()) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  }
  FitColumns();
  SetWindowTextW(
      total_,
      Utf8ToWide(shell::KeptTotalText(items_.size(), scan::SizeText(Bytes(totalBytes)))).c_str());
  UpdateButtons();
}

// Every column but the path as wide as its widest text, its heading's included.
void KeptItemsWindow::FitColumns() {
  for (int c = 0; c < kColumns; ++c) {
    if (c == kPathColumn) continue;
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
  const int room = static_cast<int>(client.right) - others;
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(kPathColumn),
               MAKELPARAM(std::max(room, Scaled(120)), 0));
}

std::vector<keep::KeptItem> KeptItemsWindow::SelectedItems() const {
  std::vector<keep::KeptItem> chosen;
  LRESULT row = -1;
  while ((row = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) >=
         0) {
    if (static_cast<std::size_t>(row) >= items_.size()) break;
    chosen.push_back(items_[static_cast<std::size_t>(row)]);
  }
  return chosen;
}

void KeptItemsWindow::SelectAll() {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
}

const keep::KeptItem* KeptItemsWindow::Selected() const {
  const auto row = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (row < 0 || static_cast<std::size_t>(row) >= items_.size()) return nullptr;
  return &items_[static_cast<std::size_t>(row)];
}

void KeptItemsWindow::UpdateButtons() {
  const bool any = Selected() != nullptr && store_ != nullptr;
  EnableWindow(restore_, any);
  EnableWindow(forget_, any);
}

}  // namespace dw::app::win32
