#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keep/kept_items.h"
#include "platform/clock.h"
#include "platform/windows/windows_clock.h"

namespace dw::app::win32 {

// The window class the tests find the window by.
inline constexpr const wchar_t* kKeptItemsWindowClass = L"DriveWardenKeptItems";

// The window over the store of kept items: a report list of what is kept (newest first), the
// total size, and the two things a user can do with an entry, put it back or delete it for
// good. Made hidden at once, shown on request, hidden again when closed.
class KeptItemsWindow {
 public:
  // Asks the user for the folder an entry goes back into; nothing when the user cancels.
  using FolderPrompt =
      std::function<std::optional<std::string>(HWND owner, const std::string& caption)>;

  explicit KeptItemsWindow(HINSTANCE instance);
  ~KeptItemsWindow();
  KeptItemsWindow(const KeptItemsWindow&) = delete;
  KeptItemsWindow& operator=(const KeptItemsWindow&) = delete;

  // The store the window shows; none shows an empty list.
  void SetStore(keep::KeptItems* store) { store_ = store; }
  // Runs restoring and forgetting while the windows keep painting; none runs them here.
  void SetWork(platform::LongWork* work) { work_ = work; }
  // Tests answer the folder question themselves.
  void SetFolderPrompt(FolderPrompt prompt) { folderPrompt_ = std::move(prompt); }
  // The clock that shows kept times in the user's local time; the desktop's by default.
  void SetClock(platform::Clock& clock) { clock_ = &clock; }
  // The main window: the window opens centred on it.
  void SetAnchor(HWND anchor) { anchor_ = anchor; }

  // Shows the window with a fresh list, in front; centred on the main window when it was
  // hidden, with the first entry selected. Escape closes it.
  void Open();
  // Reads the store again.
  void Refresh();
  // The buttons' actions, on the selected entries: one question for all of them, then one piece
  // of work.
  void RestoreSelected();
  void ForgetSelected();

  HWND Handle() const { return window_; }
  HWND List() const { return list_; }
  HWND Total() const { return total_; }
  HWND RestoreButton() const { return restore_; }
  HWND ForgetButton() const { return forget_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void ApplyFont();
  void Layout();
  int Scaled(int pixels) const;
  const keep::KeptItem* Selected() const;
  // The selected entries, in the list's order.
  std::vector<keep::KeptItem> SelectedItems() const;
  void SelectAll();
  void RestoreOne(const keep::KeptItem& item);
  void RestoreMany(const std::vector<keep::KeptItem>& items);
  void ForgetOne(const keep::KeptItem& item);
  void ForgetMany(const std::vector<keep::KeptItem>& items);
  void UpdateButtons();
  void FitColumns();
  void FitPathColumn();
  int Show(const std::string& text, UINT style);
  void OfferToForget(const keep::KeptItem& item, const std::optional<std::string>& folder);
  void Centre();

  HINSTANCE instance_;
  // Runs `action` through the window's runner, or here when there is none.
  void RunWork(const std::string& what, const keep::KeptItem& item,
               const std::function<void(platform::WorkProgress&)>& action);
  void RunWork(const std::string& what, const std::string& name,
               const std::function<void(platform::WorkProgress&)>& action);

  platform::LongWork* work_ = nullptr;
  HWND window_ = nullptr;
  HWND list_ = nullptr, total_ = nullptr, restore_ = nullptr, forget_ = nullptr;
  HFONT font_ = nullptr;
  unsigned dpi_ = 96;
  keep::KeptItems* store_ = nullptr;
  FolderPrompt folderPrompt_;
  platform::windows::WindowsClock ownClock_;
  platform::Clock* clock_ = &ownClock_;
  HWND anchor_ = nullptr;
  std::vector<keep::KeptItem> items_;  // parallel to the list's rows
};

// The folder question of the desktop: the shell's file dialog choosing a folder, opening in the
// user's home folder.
std::optional<std::string> AskForFolder(HWND owner, const std::string& caption);

}  // namespace dw::app::win32
