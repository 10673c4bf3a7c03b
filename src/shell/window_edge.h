#pragma once

#include <functional>
#include <string>

#include "platform/dialogs.h"

namespace dw::shell {

// Runs a handler that the window's own event loop raised. Above it there is only the event
// loop, so a failure that the handler has no report for is shown here, in the Application
// Error report under the handler's name at line 0, and the window goes on.
void RunAtWindowEdge(platform::Dialogs& dialogs, const std::string& handler,
                     const std::function<void()>& run);

}  // namespace dw::shell
