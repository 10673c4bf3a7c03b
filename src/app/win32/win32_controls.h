#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"

namespace dw::app::win32 {

// The window's own background colour for a control, as the colour messages ask for it.
HBRUSH BrushFor(platform::BackColor color);
COLORREF ColorFor(platform::BackColor color);

class Win32Caption : public platform::CaptionControl {
 public:
  explicit Win32Caption(HWND window) : window_(window) {}
  std::string Caption() const override;
  void SetCaption(const std::string& text) override;

 private:
  HWND window_;
};

// A check box whose value the program keeps: the user's click and the program's setting both go
// through SetChecked, which raises the click handler whenever the value changes.
class Win32CheckBox : public platform::CheckBoxControl {
 public:
  explicit Win32CheckBox(HWND box) : box_(box) {}
  void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
  // The user clicked the box.
  void Toggle() { SetChecked(!Checked()); }

  bool Checked() const override;
  void SetChecked(bool checked) override;
  bool Visible() const override;
  void SetVisible(bool visible) override;
  void SetBackColor(platform::BackColor color) override;
  platform::BackColor BackColor() const { return color_; }
  HWND Handle() const { return box_; }

 private:
  HWND box_;
  std::function<void()> onClick_;
  platform::BackColor color_ = platform::BackColor::kWhite;
};

// The list-only drop-down list. The program's own selection changes raise nothing.
class Win32ComboBox : public platform::ComboBoxControl {
 public:
  explicit Win32ComboBox(HWND combo) : combo_(combo) {}
  void Clear() override;
  void AddItem(const std::string& text) override;
  int ListCount() const override;
  std::string ItemText(int index) const override;
  int ListIndex() const override;
  void SetListIndex(int index) override;
  std::string Text() const override;
  void SetText(const std::string& text) override;

 private:
  HWND combo_;
};

// The history list: a report-style list view that asks for its texts (owner data), so a long
// history costs one string per line and no copy inside the control.
class Win32HistoryList : public platform::HistoryListControl {
 public:
  // A line wider than its column shows whole in a tip while the pointer rests on it.
  Win32HistoryList(HWND list, std::function<unsigned()> dpi);
  ~Win32HistoryList() override;
  Win32HistoryList(const Win32HistoryList&) = delete;
  Win32HistoryList& operator=(const Win32HistoryList&) = delete;
  void AddColumn(const std::string& header) override;
  void SetFirstColumnWidth(double twips) override;
  // The newest line is scrolled into view after each addition.
  void AddItem(const std::string& text) override;
  void AddItems(const std::vector<std::string_view>& texts) override;
  void ClearItems() override;
  std::size_t ItemCount() const override { return items_.size(); }

  // Answers the list view's request for an item's text.
  void FillDisplayInfo(NMHDR* header) const;
  // Keeps the column's width in twips when the scale changes.
  void Rescale();
  HWND Handle() const { return list_; }

 private:
  void ShowNewest();
  // Points the tip at the line under the pointer, or at nothing when that line fits its column.
  void TipFollowPointer(POINT at);
  void TipOff();
  static LRESULT CALLBACK ListEvents(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);

  HWND list_;
  HWND tip_ = nullptr;
  int tipItem_ = -1;
  std::function<unsigned()> dpi_;
  std::vector<std::wstring> items_;
  int columns_ = 0;
  double firstColumnTwips_ = -1;
};

class Win32Frame : public platform::FrameControl {
 public:
  explicit Win32Frame(HWND frame) : frame_(frame) {}
  void SetBackColor(platform::BackColor color) override;
  platform::BackColor BackColor() const { return color_; }
  HWND Handle() const { return frame_; }

 private:
  HWND frame_;
  platform::BackColor color_ = platform::BackColor::kWhite;
};

// The main window's pointer. Its shape covers the whole window, controls included.
class Win32Pointer : public platform::PointerControl {
 public:
  explicit Win32Pointer(HWND window) : window_(window) {}
  platform::PointerShape Pointer() const override { return shape_; }
  void SetPointer(platform::PointerShape shape) override;
  // Takes over a cursor loaded from a file; nullptr keeps the arrow for the custom shape.
  void SetCustomCursor(HCURSOR cursor);
  HCURSOR Current() const;

 private:
  HWND window_;
  platform::PointerShape shape_ = platform::PointerShape::kDefault;
  HCURSOR custom_ = nullptr;
};

}  // namespace dw::app::win32
