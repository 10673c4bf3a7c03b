#include "app/win32/win32_long_work.h"

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace dw::app::win32 {

namespace {

constexpr DWORD kTickMs = 100;

BOOL CALLBACK CollectEnabled(HWND window, LPARAM list) {
  if (IsWindowVisible(window) && IsWindowEnabled(window)) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  }
  return TRUE;
}

// The program's windows on this thread that take input now, and their controls; disabled while
// the work runs. A disabled window alone would still draw its controls as ready for a click.
std::vector<HWND> EnabledWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), &CollectEnabled, reinterpret_cast<LPARAM>(&windows));
  const std::size_t topLevel = windows.size();
  for (std::size_t i = 0; i < topLevel; ++i) {
    EnumChildWindows(windows[i], &CollectEnabled, reinterpret_cast<LPARAM>(&windows));
  }
  return windows;
}

}  // namespace

void Win32LongWork::Run(const std::string& what, const std::string& name,
                        const std::function<void(platform::WorkProgress&)>& work) {
  platform::SharedProgress progress(what);
  const HWND active = GetActiveWindow();
  const std::vector<HWND> disabled = EnabledWindows();
  for (HWND window : disabled) EnableWindow(window, FALSE);

  std::exception_ptr failure;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    try {
      work(progress);
    } catch (...) {
      failure = std::current_exception();
    }
    finished = true;
  });

  std::unique_ptr<ProgressWindow> window;
  const DWORD started = GetTickCount();
  const HWND previousShown = shown_;
  while (!finished) {
    // Woken by any message, or after a tick to look at the work again.
    MsgWaitForMultipleObjectsEx(0, nullptr, kTickMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop, afterwards
        break;
      }
      if (window != nullptr && IsDialogMessageW(window->Handle(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (finished) break;
    if (window == nullptr && GetTickCount() - started >= showAfterMs_) {
      window = std::make_unique<ProgressWindow>(instance_, active, name,
                                                [&progress] { progress.Cancel(); });
      shown_ = window->Handle();
    }
    if (window != nullptr) {
      window->Update(progress);
      if (tick_) tick_(window->Handle());
    }
  }
  worker.join();

  // Input that reached the queue while the work ran goes with it, before anything takes input.
  MSG dropped{};
  while (PeekMessageW(&dropped, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  while (PeekMessageW(&dropped, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  for (HWND w : disabled) {
    if (IsWindow(w)) EnableWindow(w, TRUE);
  }
  window.reset();
  shown_ = previousShown;
  if (active != nullptr && IsWindow(active)) SetActiveWindow(active);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace dw::app::win32
