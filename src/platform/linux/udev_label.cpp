#include "platform/linux/udev_label.h"

#include <cctype>
#include <fstream>

namespace dw::platform::linux_backend {

std::string DecodeUdevEscapes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string UdevLabel(const std::string& udevDataFolder, const std::string& devNumber) {
  if (devNumber.empty()) return {};
  std::ifstream in(udevDataFolder + "/b" + devNumber);
  std::string line, plain;
  while (std::getline(in, line)) {
    if (line.rfind("E:ID_FS_LABEL_ENC=", 0) == 0) return DecodeUdevEscapes(line.substr(18));
    // The plain form has blanks replaced; it is only the fallback.
    if (line.rfind("E:ID_FS_LABEL=", 0) == 0) plain = line.substr(14);
  }
  return plain;
}

}  // namespace dw::platform::linux_backend
