#pragma once

#include <QString>
#include <QWidget>

#include "platform/skin_component.h"

namespace dw::app::qt {

// The skin component of the Linux window: the skin file is a Qt style sheet, loaded by
// LoadSkin and put on the main window by ApplyWindow. The option members are kept and
// have no effect on a style sheet.
class StyleSheetSkin : public platform::SkinComponent {
 public:
  explicit StyleSheetSkin(QWidget& window) : window_(window) {}

  // Throws PlatformError for a file that cannot be read or holds no style.
  void LoadSkin(const std::string& path, const std::string& iniName) override;
  std::int32_t Options() override { return options_; }
  void SetOptions(std::int32_t options) override { options_ = options; }
  void SetMember5(bool) override {}
  void SetMember10(bool) override {}
  // Throws PlatformError for a handle that is not the main window's or before a skin loaded.
  void ApplyWindow(std::uintptr_t windowHandle) override;

 private:
  QWidget& window_;
  QString styleSheet_;
  std::int32_t options_ = 0;
};

}  // namespace dw::app::qt
