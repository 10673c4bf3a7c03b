/*
 * Builds the skin's path from the application folder and uses it for both the presence check and
 * the load, so the two name the same file.
 */
#include "shell/skin.h"

#include "scan/file_queries.h"
#include "scan/paths.h"

namespace dw::shell {

std::string SkinFilePath(const std::string& appFolder) {
  return scan::JoinPath(scan::JoinPath(appFolder, "x"), "o.cjs");
}

void ApplySkin(platform::FileSystem& fs, const std::string& appFolder,
               platform::MainWindowControl& window,
               const std::vector<std::function<void(platform::BackColor)>>& recolour,
               platform::SkinComponent& skin) {
  if (!scan::OrdinaryFileExists(fs, SkinFilePath(appFolder))) return;
  window.SetBackColor(platform::BackColor::kButtonFace);
  for (const auto& setColour : recolour) setColour(platform::BackColor::kButtonFace);
  skin.LoadSkin(SkinFilePath(appFolder), "");
  // Sets the lowest bit and keeps the others: options of 4 become 5, and 5 stays 5.
  skin.SetOptions(skin.Options() | 1);
  skin.SetMember5(true);
  skin.SetMember10(true);
  skin.ApplyWindow(window.Handle());
}

}  // namespace dw::shell
