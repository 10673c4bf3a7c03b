#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dw::platform {

// The window's controls as the core sees them. A front end implements them with real widgets;
// tests use recording fakes.

class CaptionControl {
 public:
  virtual ~CaptionControl() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& text) = 0;
};

// The scan history list: one text column.
class HistoryListControl {
 public:
  virtual ~HistoryListControl() = default;
  virtual void AddColumn(const std::string& header) = 0;
  virtual void SetFirstColumnWidth(double twips) = 0;
  virtual void AddItem(const std::string& text) = 0;
  // Many items at the end in one go, as a long history loads; a list may take them faster.
  virtual void AddItems(const std::vector<std::string_view>& texts) {
    for (const std::string_view text : texts) AddItem(std::string(text));
  }
  virtual void ClearItems() = 0;
  virtual std::size_t ItemCount() const = 0;
};

}  // namespace dw::platform

namespace dw::platform {

// Background colours the window layer knows: the designed white, and the system button face
// that a skin asks for.
enum class BackColor { kWhite, kButtonFace };

// A check box. Setting its value raises its click handler whenever the value changes, as the
// window layer the program was designed for does; front ends and fakes keep that rule.
class CheckBoxControl {
 public:
  virtual ~CheckBoxControl() = default;
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool checked) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetBackColor(BackColor color) = 0;
};

// The list-only drop-down list of drive labels. Positions count from 0; -1 is no selection.
class ComboBoxControl {
 public:
  virtual ~ComboBoxControl() = default;
  virtual void Clear() = 0;
  virtual void AddItem(const std::string& text) = 0;
  virtual int ListCount() const = 0;
  virtual std::string ItemText(int index) const = 0;
  virtual int ListIndex() const = 0;
  virtual void SetListIndex(int index) = 0;
  // The selected entry's text, or the empty text when none is selected.
  virtual std::string Text() const = 0;
  // Selects the entry whose text equals `text` exactly.
  virtual void SetText(const std::string& text) = 0;
};

enum class PointerShape { kDefault, kHourglass, kCustom };

// The main window's mouse pointer.
class PointerControl {
 public:
  virtual ~PointerControl() = default;
  virtual PointerShape Pointer() const = 0;
  virtual void SetPointer(PointerShape shape) = 0;
};

}  // namespace dw::platform

namespace dw::platform {

enum class WindowState { kNormal, kMinimized };

// The main window itself.
class MainWindowControl {
 public:
  virtual ~MainWindowControl() = default;
  virtual WindowState State() const = 0;
  virtual void SetState(WindowState state) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetBackColor(BackColor color) = 0;
  // The program's application icon (32, 48, 128 and 256 pixel images).
  virtual void SetApplicationIcon() = 0;
  // Loads a cursor file as the custom pointer; throws PlatformError when it is not a cursor.
  virtual void LoadCustomPointer(const std::string& path) = 0;
  virtual std::uintptr_t Handle() const = 0;
  // The title boxes without a title of their own carry.
  virtual void SetApplicationTitle(const std::string& title) = 0;
  // Ends the program at once: every window closes and no further handler runs.
  virtual void EndProgram() = 0;
};

// A frame around controls; only its background matters to the core.
class FrameControl {
 public:
  virtual ~FrameControl() = default;
  virtual void SetBackColor(BackColor color) = 0;
};

}  // namespace dw::platform
