#pragma once

#include <string>

namespace dw::platform {

// `name` as Windows and FAT take it: each character they refuse (\ / : * ? " < > | and control
// characters), and trailing dots and blanks, made "_"; a device name (CON, NUL, COM1, ...) with or
// without an extension gets a "_" before it. A name they take is returned as it is.
inline std::string WindowsValidName(const std::string& name) {
  std::string valid;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    const bool refused = u < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
                         c == '"' || c == '<' || c == '>' || c == '|';
    valid += refused ? '_' : c;
  }
  for (auto it = valid.rbegin(); it != valid.rend() && (*it == '.' || *it == ' '); ++it) *it = '_';
  std::string stem = valid.substr(0, valid.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const bool numbered = stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
                        stem[3] >= '1' && stem[3] <= '9';
  if (numbered || stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") {
    valid = "_" + valid;
  }
  return valid.empty() ? "_" : valid;
}

}  // namespace dw::platform
