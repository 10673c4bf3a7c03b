#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/file_system.h"
#include "platform/skin_component.h"

namespace dw::shell {

// Where the optional skin file lies, below the application folder.
std::string SkinFilePath(const std::string& appFolder);

// Restyles the window with the optional skin file: without an ordinary file there, nothing
// changes. Otherwise the window and `recolour` (the frames and check boxes, in control order)
// take the button-face colour, then the component loads and applies the skin. Failures pass to
// the caller; what was changed before stays changed.
void ApplySkin(platform::FileSystem& fs, const std::string& appFolder,
               platform::MainWindowControl& window,
               const std::vector<std::function<void(platform::BackColor)>>& recolour,
               platform::SkinComponent& skin);

}  // namespace dw::shell
