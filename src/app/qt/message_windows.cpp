/*
 * Keeps a table from window handle to message procedure and user-data value, and turns a delivered
 * message into a direct call of the procedure stored at that moment. SetProcedure hands back the
 * one it replaces, so a hook can keep it and pass messages on through CallProcedure.
 */
#include "app/qt/message_windows.h"

#include "platform/platform_error.h"

namespace dw::app::qt {

platform::WindowHandle MessageWindows::Create(platform::WindowProcFunction procedure) {
  const platform::WindowHandle handle = next_++;
  // Indexing creates the entry here, with its user data at 0.
  windows_[handle].procedure = platform::AddressOf(procedure);
  return handle;
}

void MessageWindows::Destroy(platform::WindowHandle window) {
  windows_.erase(window);
}

// Looks up without creating an entry, so a mistyped or destroyed handle throws instead of becoming
// a new window.
MessageWindows::Window& MessageWindows::At(platform::WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) throw platform::PlatformError("Invalid window handle.");
  return it->second;
}

platform::WindowProcAddress MessageWindows::SetProcedure(platform::WindowHandle window,
                                                         platform::WindowProcAddress procedure) {
  Window& w = At(window);
  const auto previous = w.procedure;
  w.procedure = procedure;
  return previous;
}

std::intptr_t MessageWindows::SetUserData(platform::WindowHandle window, std::intptr_t value) {
  Window& w = At(window);
  const auto previous = w.userData;
  w.userData = value;
  return previous;
}

std::intptr_t MessageWindows::UserData(platform::WindowHandle window) {
  return At(window).userData;
}

platform::MessageResult MessageWindows::CallProcedure(platform::WindowProcAddress procedure,
                                                      platform::WindowHandle window,
                                                      std::uint32_t message,
                                                      platform::WParam wParam,
                                                      platform::LParam lParam) {
  // Address 0 means no procedure: the message counts as handled with result 0.
  if (procedure == 0) return 0;
  return reinterpret_cast<platform::WindowProcFunction>(procedure)(window, message, wParam, lParam);
}

platform::MessageResult MessageWindows::Deliver(platform::WindowHandle window,
                                                std::uint32_t message, platform::WParam wParam,
                                                platform::LParam lParam) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return 0;
  // The address is copied into the call and the iterator is not used afterwards, so a procedure
  // may replace itself or destroy its own window while it handles the message.
  return CallProcedure(it->second.procedure, window, message, wParam, lParam);
}

}  // namespace dw::app::qt
