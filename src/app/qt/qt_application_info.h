#pragma once

#include <QCoreApplication>

#include "platform/application_info.h"

namespace dw::app::qt {

// The running program's file and folder, as Qt finds them (/proc/self/exe on Linux).
class QtApplicationInfo : public platform::ApplicationInfo {
 public:
  std::string ProgramFile() override {
    return QCoreApplication::applicationFilePath().toStdString();
  }
  std::string Folder() override { return QCoreApplication::applicationDirPath().toStdString(); }
};

}  // namespace dw::app::qt
