#pragma once

#include <windows.h>

namespace dw::app::win32 {

// One running copy per user session. The first copy holds a named mutex in the session's own
// namespace (Local\), which the system releases when the copy ends however it ends; a later
// start finds the mutex taken, asks the running copy's main window to come forward and ends.

// True when this copy is the first of the session; the mutex stays held until the process ends.
bool ClaimSession();

// The message a later start sends the running copy's main window: show it, restored, in front.
UINT BringForwardMessage();

// Brings the running copy's main window forward, waiting up to `waitMilliseconds` for it to
// exist while that copy is still starting; true once the window has taken the message.
bool HandOverToRunningCopy(const wchar_t* mainWindowClass, DWORD waitMilliseconds = 10000);

}  // namespace dw::app::win32
