/*
 * Returns a fixed program path and folder, which a test can change through the public fields.
 */
#pragma once

#include <string>

#include "platform/application_info.h"

namespace dw::fakes {

class FakeApplicationInfo : public platform::ApplicationInfo {
 public:
  std::string programFile = "C:\\App\\drivewarden.exe";
  std::string folder = "C:\\App";

  std::string ProgramFile() override { return programFile; }
  std::string Folder() override { return folder; }
};

}  // namespace dw::fakes
