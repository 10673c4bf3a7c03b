/*
 * Scales a byte count by 1024 until it suits a unit and prints it with one decimal; the variant
 * with the exact count builds on the plain one.
 */
#include "scan/texts/size_text.h"

#include <cstdio>

namespace dw::scan {

std::string SizeText(std::uint64_t bytes) {
  if (bytes == 1) return "1 byte";
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  // This division already reaches KB, the unit at index 0: 1434 bytes become 1.4 KB.
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // 1023.96 KB would print as "1024.0 KB": the next unit reads better.
  while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string SizeWithBytesText(std::uint64_t bytes) {
  if (bytes < 1024) return SizeText(bytes);
  return SizeText(bytes) + " (" + std::to_string(bytes) + " bytes)";
}

}  // namespace dw::scan
