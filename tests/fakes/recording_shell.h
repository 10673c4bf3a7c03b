#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/windows/tray/notify_shell.h"

namespace dw::fakes {

// A notification area that keeps every call with the exact bytes of its record.
class RecordingShell : public platform::NotifyShell {
 public:
  struct Call {
    std::uint32_t message = 0;
    platform::NotifyIconBytes bytes{};
  };

  std::vector<Call> calls;
  bool result = true;
  // Runs after a call is kept, for tests that react to a record.
  std::function<void(const Call&)> onCall;

  bool NotifyIcon(std::uint32_t message, const platform::NotifyIconBytes& record) override {
    calls.push_back({message, record});
    if (onCall) onCall(calls.back());
    return result;
  }
  const platform::ShellTextEncoding& Encoding() const override { return encoding_; }

 private:
  platform::Utf8ShellText encoding_;
};

}  // namespace dw::fakes
