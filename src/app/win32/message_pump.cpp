#include "app/win32/message_pump.h"

namespace dw::app::win32 {

namespace {
// How long a pass with nothing queued waits for input: callers that wait by pumping (the
// balloon's few seconds) then sleep instead of spinning.
constexpr DWORD kIdleWaitMs = 10;
}  // namespace

void MessagePump::Dispatch(MSG& message) {
  if (dialogWindow_ != nullptr && IsDialogMessageW(dialogWindow_, &message)) return;
  // The program's other windows that hold controls get the same keyboard navigation.
  HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (root != nullptr && root != dialogWindow_ &&
      (GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0 &&
      IsDialogMessageW(root, &message)) {
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void MessagePump::ProcessPendingEvents() {
  MSG message{};
  bool any = false;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    any = true;
    if (message.message == WM_QUIT) {
      // Left for the main loop, which ends on it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
  if (!any) MsgWaitForMultipleObjectsEx(0, nullptr, kIdleWaitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace dw::app::win32
