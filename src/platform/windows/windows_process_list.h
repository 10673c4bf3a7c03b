#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/computer_system.h"

namespace dw::platform::windows {

// Every process but this one, with its program's path and its command line where this user may
// read them.
std::vector<RunningProgram> RunningPrograms();

// Ends a process and waits for it; throws PlatformError when it cannot.
void EndProcess(std::uint32_t id);

}  // namespace dw::platform::windows
