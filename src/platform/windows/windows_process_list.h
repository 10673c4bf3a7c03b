#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/computer_system.h"

namespace dw::platform::windows {

// Every process but this one, with its program's path and its command line where this user may
// read them.
std::vector<RunningProgram> RunningPrograms();

// Ends the process and waits for it, once it is sure the process of that id is still the one
// listed; throws PlatformError when it cannot or it is another one.
void EndProcess(const RunningProgram& program);

}  // namespace dw::platform::windows
