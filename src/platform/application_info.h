#pragma once

#include <string>

namespace dw::platform {

// Where the running program lives.
class ApplicationInfo {
 public:
  virtual ~ApplicationInfo() = default;
  // The full path of the running program's own file.
  virtual std::string ProgramFile() = 0;
  // The folder that holds the program file.
  virtual std::string Folder() = 0;
};

}  // namespace dw::platform
