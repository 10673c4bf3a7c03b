/*
 * Turns a bit mask of drives into one letter by counting how often it can be halved.
 */
#include "drives/unit_mask.h"

namespace dw::drives {

std::int32_t CountDivisions(std::int32_t divisor, std::int32_t value) {
  if (divisor < 2) return 0;  // would never end
  std::int32_t count = 0;
  while (value >= divisor) {
    ++count;
    value /= divisor;
  }
  return count;
}

std::string MaskToDriveLetter(std::int32_t unitMask) {
  constexpr std::uint32_t kDriveBits = (1u << 26) - 1;  // A to Z
  const auto drives = static_cast<std::int32_t>(static_cast<std::uint32_t>(unitMask) & kDriveBits);
  if (drives == 0) return {};
  // Mask 20 names C and E: 20, 10, 5, 2, 1 is four halvings, giving E.
  return std::string(1, static_cast<char>('A' + CountDivisions(2, drives)));
}

}  // namespace dw::drives
