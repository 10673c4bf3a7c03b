#pragma once

#include <cstdint>

namespace dw::platform {

// The DOS/Windows attribute word of a file or folder, reduced to the bits the program uses.
namespace attr {
inline constexpr std::uint32_t kReadOnly = 1;
inline constexpr std::uint32_t kHidden = 2;
inline constexpr std::uint32_t kSystem = 4;
inline constexpr std::uint32_t kDirectory = 16;
inline constexpr std::uint32_t kArchive = 32;
inline constexpr std::uint32_t kKnownBits = kReadOnly | kHidden | kSystem | kDirectory | kArchive;
}  // namespace attr

}  // namespace dw::platform
