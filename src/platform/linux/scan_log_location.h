#pragma once

#include <string>

namespace dw::platform::linux_backend {

// The folder that holds the running program.
std::string ApplicationFolder();

// Where the scan history lives: scan.log in the application folder when that folder is
// writable, else in the per-user data folder ($XDG_DATA_HOME, default ~/.local/share) under
// "Quillane/Corvantis Drive Warden Kit/", which is created when missing. A program installed in
// a system folder thus still keeps its history.
std::string ScanLogPath(const std::string& applicationFolder);

}  // namespace dw::platform::linux_backend
