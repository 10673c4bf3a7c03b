#pragma once

#include <string>

namespace dw::platform::windows {

// The full path of the running program's own file, e.g. "C:\Program Files\Kit\drivewarden.exe".
std::string ProgramFilePath();
// The folder that holds it, without a trailing backslash unless it is a drive root ("D:\").
std::string ApplicationFolder();

}  // namespace dw::platform::windows
