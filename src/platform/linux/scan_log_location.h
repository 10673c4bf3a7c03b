#pragma once

#include <string>

namespace dw::platform::linux_backend {

// The folder that holds the running program.
std::string ApplicationFolder();

// Whether `folder` holds a portable copy of the program: a folder this user owns and may write,
// outside the folders where the system keeps programs and its own data (/usr, /opt, /etc, /var
// and the like). Root owns those too, so ownership alone does not tell.
bool IsPortableFolder(const std::string& folder);

// Where the scan history lives: scan.log beside a portable copy; else the per-user data folder
// ($XDG_DATA_HOME, default ~/.local/share) + "/Quillane/Corvantis Drive Warden Kit/scan.log",
// whose folder is created when missing. A scan.log this user left beside a program that is not
// portable (an older version wrote there) is moved into the data folder, its lines ahead of the
// ones already there, so no history is lost and none is written into a system folder again.
std::string ScanLogPath(const std::string& applicationFolder);

}  // namespace dw::platform::linux_backend
