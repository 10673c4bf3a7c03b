#pragma once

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

}  // namespace dw::platform::linux_backend
