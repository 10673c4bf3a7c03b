#pragma once

#include <string>

#include "desktop/tray_host.h"

namespace dw::shell {

// The tray control as it is stored in the main window's design: in the tray, with the blue 'Q'
// icon and the control's own default tip. Writes are kept, so a saved design reads back.
class StoredTrayDesign : public desktop::PropertyBag {
 public:
  explicit StoredTrayDesign(desktop::PictureRef icon);

  bool ReadBool(const std::string& name, bool fallback) override;
  std::string ReadText(const std::string& name, const std::string& fallback) override;
  desktop::PictureRef ReadPicture(const std::string& name,
                                  const desktop::PictureRef& fallback) override;
  void WriteBool(const std::string& name, bool value) override;
  void WriteText(const std::string& name, const std::string& value) override;
  void WritePicture(const std::string& name, const desktop::PictureRef& value) override;

 private:
  bool inTray_ = true;
  desktop::PictureRef icon_;
  std::string tip_;
};

}  // namespace dw::shell
