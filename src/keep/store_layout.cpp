/*
 * Holds the naming rules of the store's folders and files, and the reversible masking of their
 * content.
 */
#include "keep/store_layout.h"

#include <array>

namespace dw::keep {

namespace {

constexpr std::array<std::uint8_t, 16> kKey = {0x5a, 0xc3, 0x96, 0x3c, 0xa5, 0x69, 0xe1, 0x0f,
                                               0x78, 0xb4, 0x2d, 0xd2, 0x4b, 0x87, 0x1e, 0xf0};

}  // namespace

// Pads to six digits; longer numbers stay whole, so names remain distinct.
std::string ContentName(std::size_t n) {
  std::string digits = std::to_string(n);
  return digits.size() < 6 ? std::string(6 - digits.size(), '0') + digits : digits;
}

// Eighteen digits always fit a signed 64-bit integer.
bool IsId(const std::string& name) {
  if (name.empty() || name.size() > 18 || name[0] == '0') return false;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The offset lets a file be processed in pieces: byte 20 uses kKey[20 & 15], kKey[4], wherever a
// piece starts. The mask needs a power-of-two key length.
void Scramble(char* data, std::size_t size, std::uint64_t offset) {
  for (std::size_t i = 0; i < size; ++i) {
    data[i] = static_cast<char>(static_cast<std::uint8_t>(data[i]) ^
                                kKey[(offset + i) & (kKey.size() - 1)]);
  }
}

std::string HexDigest(const platform::Sha256::Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : digest) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

}  // namespace dw::keep
