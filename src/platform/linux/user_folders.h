#pragma once

#include <optional>
#include <string>

namespace dw::platform::linux_backend {

// The user's base folders as the XDG base-directory convention names them. Relative values
// of the variables are ignored, as the convention asks.

// $HOME, else the account's home from the password database.
std::string HomeFolder();
// $XDG_DATA_HOME, default ~/.local/share.
std::string DataHome();
// $XDG_CONFIG_HOME, default ~/.config.
std::string ConfigHome();

// Why `folder` is not this user's to write in, or none: it, or a folder above it up to the home
// folder, belongs to another user or lets every user write in it (so links could be planted
// there); where none of them exists yet, the nearest folder above that does is told the same
// way, though a root-owned one (/home, a sticky /tmp) is taken.
std::optional<std::string> ForeignFolder(const std::string& folder);

// A short plain message when the data or the configuration folder this program writes in is
// not the running user's (root run with HOME in another user's folder); empty when both are.
std::string ForeignUserFolder();

}  // namespace dw::platform::linux_backend
