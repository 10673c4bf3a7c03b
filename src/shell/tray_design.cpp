/*
 * Answers the tray control's property reads from three stored values, matched by exact name, and
 * takes writes into the same three. A name it does not hold gives the caller's fallback on reading
 * and is dropped on writing, so such a property still reads as the fallback after a write.
 */
#include "shell/tray_design.h"

#include <utility>

#include "desktop/sys_tray.h"

namespace dw::shell {

StoredTrayDesign::StoredTrayDesign(desktop::PictureRef icon)
    : icon_(std::move(icon)), tip_(desktop::kDefaultTrayTip) {}

bool StoredTrayDesign::ReadBool(const std::string& name, bool fallback) {
  return name == "InTray" ? inTray_ : fallback;
}

// The type counts too: "InTray" asked for as text gives the fallback.
std::string StoredTrayDesign::ReadText(const std::string& name, const std::string& fallback) {
  return name == "TrayTip" ? tip_ : fallback;
}

desktop::PictureRef StoredTrayDesign::ReadPicture(const std::string& name,
                                                  const desktop::PictureRef& fallback) {
  return name == "TrayIcon" ? icon_ : fallback;
}

void StoredTrayDesign::WriteBool(const std::string& name, bool value) {
  if (name == "InTray") inTray_ = value;
}

void StoredTrayDesign::WriteText(const std::string& name, const std::string& value) {
  if (name == "TrayTip") tip_ = value;
}

void StoredTrayDesign::WritePicture(const std::string& name, const desktop::PictureRef& value) {
  if (name == "TrayIcon") icon_ = value;
}

}  // namespace dw::shell
