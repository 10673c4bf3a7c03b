#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keep/kept_items.h"
#include "platform/clock.h"
#include "platform/windows/windows_clock.h"
#include "shell/kept_items_flow.h"
#include "shell/kept_items_view.h"

namespace dw::app::win32 {

// The window class the tests find the window by.
inline constexpr const wchar_t* kKeptItemsWindowClass = L"DriveWardenKeptItems";

// The window over the store of kept items: a report list of what is kept (newest first), the
// total size, and the two things a user can do with an entry, put it back or delete it for
// good. Made hidden at once, shown on request, hidden again when closed. It shows what the flow
// behind it decides and forwards its buttons there.
class KeptItemsWindow : private shell::KeptItemsView {
 public:
  // Asks the user for the folder an entry goes back into; nothing when the user cancels.
  using FolderPrompt =
      std::function<std::optional<std::string>(HWND owner, const std::string& caption)>;

  explicit KeptItemsWindow(HINSTANCE instance);
  ~KeptItemsWindow();
  KeptItemsWindow(const KeptItemsWindow&) = delete;
  KeptItemsWindow& operator=(const KeptItemsWindow&) = delete;

  // The store the window shows; none shows an empty list.
  void SetStore(keep::KeptItems* store) { flow_.SetStore(store); }
  // Runs restoring and forgetting while the windows keep painting; none runs them here.
  void SetWork(platform::LongWork* work) { flow_.SetWork(work); }
  // Tests answer the folder question themselves.
  void SetFolderPrompt(FolderPrompt prompt) { folderPrompt_ = std::move(prompt); }
  // The clock that shows kept times in the user's local time; the desktop's by default.
  void SetClock(platform::Clock& clock) { flow_.SetClock(clock); }
  // The main window: the window opens centred on it.
  void SetAnchor(HWND anchor) { anchor_ = anchor; }

  // Shows the window with a fresh list, in front; centred on the main window when it was
  // hidden, with the first entry selected. Escape closes it.
  void Open();
  // Reads the store again.
  void Refresh() { flow_.Refresh(); }
  // The buttons' actions, on the selected entries: one question for all of them, then one piece
  // of work.
  void RestoreSelected() { flow_.RestoreSelected(); }
  void ForgetSelected() { flow_.ForgetSelected(); }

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
  bool Ask(const std::string& text, Tone tone) override;
  void Tell(const std::string& text) override;
  void ShowFailure(const std::string& text) override;
  std::optional<std::string> ChooseFolder(const std::string& caption) override;
  void ShowList(const std::vector<shell::KeptItemsRow>& rows,
                const std::vector<std::size_t>& selected, const std::string& total) override;
  std::vector<std::size_t> SelectedRows() const override;
  void SelectAll();
  void UpdateButtons();
  void FitColumns();
  void FitPathColumn();
  int Show(const std::string& text, UINT style);
  void Centre();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND list_ = nullptr, total_ = nullptr, restore_ = nullptr, forget_ = nullptr;
  HFONT font_ = nullptr;
  unsigned dpi_ = 96;
  FolderPrompt folderPrompt_;
  platform::windows::WindowsClock ownClock_;
  shell::KeptItemsFlow flow_{*this, ownClock_};
  HWND anchor_ = nullptr;
};

// The folder question of the desktop: the shell's file dialog choosing a folder, opening in the
// user's home folder.
std::optional<std::string> AskForFolder(HWND owner, const std::string& caption);

}  // namespace dw::app::win32
