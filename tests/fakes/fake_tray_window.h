/*
 * Imitates the subclassing of one window without a real one. Deliver sends a message to whichever
 * procedure is installed now; a replacement can pass it on by giving CallProcedure the address
 * that SetProcedure returned, and the message then ends up in the window's own list. The installed
 * procedure and the user data are single slots that start at the own procedure and zero, so a test
 * can check that both were put back. Calls with another handle throw.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/window_proc.h"

namespace dw::fakes {

// One window with its own message procedure, which can be subclassed. Procedures other than
// the window's own are real functions and are called through their address.
class FakeTrayWindow : public platform::WindowProcedures {
 public:
  struct Message {
    std::uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
  };

  // Pointer-sized values wider than 32 bits, so a value cut anywhere shows.
  static constexpr platform::WindowHandle kHandle = 0x00010F2A;
  // A marker to compare with, not an address to jump to: CallProcedure tests for it before it
  // casts. The shorter value serves builds whose addresses cannot hold the wide one.
  static constexpr platform::WindowProcAddress kOwnProcedure =
      sizeof(platform::WindowProcAddress) >= 8
          ? static_cast<platform::WindowProcAddress>(0x00007FF612345678LL)
          : static_cast<platform::WindowProcAddress>(0x12345678);

  platform::WindowProcAddress procedure = kOwnProcedure;
  std::intptr_t userData = 0;
  std::vector<platform::WindowProcAddress> procedureSets;  // every value SetProcedure was given
  // A message that a replacement procedure answers without passing on does not show up here.
  std::vector<Message> ownMessages;  // what reached the window's own procedure
  // The own procedure answers this plus the message number.
  platform::MessageResult ownResultBase = 9000;

  platform::WindowProcAddress SetProcedure(platform::WindowHandle window,
                                           platform::WindowProcAddress value) override;
  std::intptr_t SetUserData(platform::WindowHandle window, std::intptr_t value) override;
  std::intptr_t UserData(platform::WindowHandle window) override;
  platform::MessageResult CallProcedure(platform::WindowProcAddress procedure,
                                        platform::WindowHandle window, std::uint32_t message,
                                        platform::WParam wParam, platform::LParam lParam) override;
  platform::MessageResult Deliver(platform::WindowHandle window, std::uint32_t message,
                                  platform::WParam wParam, platform::LParam lParam) override;
};

namespace fake_window_detail {

inline void CheckHandle(platform::WindowHandle window) {
  if (window != FakeTrayWindow::kHandle) throw std::logic_error("message for an unknown window");
}

}  // namespace fake_window_detail

inline platform::WindowProcAddress FakeTrayWindow::SetProcedure(platform::WindowHandle window,
                                                                platform::WindowProcAddress value) {
  fake_window_detail::CheckHandle(window);
  // Recorded after the handle check, so a rejected call leaves no trace. The old address goes back
  // to the caller, who needs it to forward messages and to restore the procedure.
  procedureSets.push_back(value);
  const auto previous = procedure;
  procedure = value;
  return previous;
}

inline std::intptr_t FakeTrayWindow::SetUserData(platform::WindowHandle window,
                                                 std::intptr_t value) {
  fake_window_detail::CheckHandle(window);
  const auto previous = userData;
  userData = value;
  return previous;
}

inline std::intptr_t FakeTrayWindow::UserData(platform::WindowHandle window) {
  fake_window_detail::CheckHandle(window);
  return userData;
}

inline platform::MessageResult FakeTrayWindow::CallProcedure(platform::WindowProcAddress target,
                                                             platform::WindowHandle window,
                                                             std::uint32_t message,
                                                             platform::WParam wParam,
                                                             platform::LParam lParam) {
  fake_window_detail::CheckHandle(window);
  // Uses the target it is given, not the installed procedure, so a replacement can forward without
  // calling itself again. For the own procedure, message 512 is recorded and answered with 9512.
  if (target == kOwnProcedure) {
    ownMessages.push_back({message, wParam, lParam});
    return ownResultBase + message;
  }
  if (target == 0) throw std::logic_error("call of a null window procedure");
  // Any other nonzero value is called as code, so it must be the address of a function with
  // exactly this signature.
  return reinterpret_cast<platform::WindowProcFunction>(target)(window, message, wParam, lParam);
}

inline platform::MessageResult FakeTrayWindow::Deliver(platform::WindowHandle window,
                                                       std::uint32_t message,
                                                       platform::WParam wParam,
                                                       platform::LParam lParam) {
  // A zero given to SetProcedure is accepted there and throws only when a message arrives here.
  return CallProcedure(procedure, window, message, wParam, lParam);
}

}  // namespace dw::fakes
