#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dw::platform::windows {

// The tags of the two kinds of link the system makes.
inline constexpr std::uint32_t kSymbolicLinkTag = 0xA000000C;
inline constexpr std::uint32_t kJunctionTag = 0xA0000003;

// What a symbolic link or a junction points at, from the reparse data the system returns for
// it (the SDK keeps that layout among the driver headers): the print name where there is one,
// else the substitute name. Empty for any other tag, and for data too short to hold the name
// it claims.
std::wstring ReparseTargetText(const unsigned char* data, std::size_t size);

}  // namespace dw::platform::windows
