#include "app/win32/single_instance.h"

namespace dw::app::win32 {

namespace {
constexpr const wchar_t* kSessionMutex = L"Local\\Quillane.CorvantisDriveWardenKit";
constexpr UINT kAnswerMilliseconds = 5000;
}  // namespace

bool ClaimSession() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kSessionMutex);
  // Without a mutex nothing can be checked; this copy runs.
  if (mutex == nullptr) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true;  // held for the life of the process
}

UINT BringForwardMessage() {
  static const UINT message = RegisterWindowMessageW(L"Quillane.DriveWarden.BringForward");
  return message;
}

bool HandOverToRunningCopy(const wchar_t* mainWindowClass, DWORD waitMilliseconds) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (HWND window = FindWindowW(mainWindowClass, nullptr)) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      // The user started this copy, so it may hand the foreground to the running one.
      AllowSetForegroundWindow(process);
      DWORD_PTR answer = 0;
      return SendMessageTimeoutW(window, BringForwardMessage(), 0, 0, SMTO_ABORTIFHUNG,
                                 kAnswerMilliseconds, &answer) != 0;
    }
    if (GetTickCount64() - start >= waitMilliseconds) return false;
    Sleep(100);
  }
}

}  // namespace dw::app::win32
