#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/worm_review.h"

namespace dw::app::win32 {

// The window class and controls the tests find the review by. "Clean" is IDOK and "Leave all"
// IDCANCEL, so that Enter and Escape reach them as in a dialog.
inline constexpr const wchar_t* kReviewWindowClass = L"DriveWardenReview";
inline constexpr int kReviewIntroId = 201, kReviewListId = 202, kReviewDetailsId = 203,
                     kReviewOutcomeId = 204;

// The review as the Windows program shows it: a modal dialog owned by the main window, which stays
// disabled meanwhile. A report list holds a line for each group, with a tick box that ticks or
// clears its rows, and an indented line with a tick box for each row; the selected row's evidence
// shows in a read-only box below, and a line says what the ticked rows will do. Every text from
// the drive shows as it is, ampersands included. Enter cleans, Escape and the close box leave all.
// The ticks are the core's; the dialog only shows them.
class Win32WormReview : public platform::WormReview {
 public:
  Win32WormReview(HINSTANCE instance, HWND owner, std::function<std::string()> applicationTitle);

  platform::ReviewAnswer Show(const platform::ReviewRequest& request) override;
  // Leaves the open review as "Leave all" does.
  void Close() override;

  // One showing of the review: its dialog and the ticks.
  class Window;

 private:
  Window* open_ = nullptr;  // the review waiting for its answer, if any
  HINSTANCE instance_;
  HWND owner_;
  std::function<std::string()> applicationTitle_;
};

}  // namespace dw::app::win32
