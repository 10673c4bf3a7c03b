#pragma once

#include <cstdint>

#include "platform/host_files.h"

namespace dw::keep {

// A copy must leave this much of the store's file system free: 5 % of it, or 1 GiB on a disk
// so large that 5 % is more. Keeping never fills the user's own disk.
std::uint64_t RoomToLeave(std::uint64_t total);

// What `bytes` of a file take on a disk counting room in `blockSize` units: whole blocks.
std::uint64_t BlocksFor(std::uint64_t bytes, std::uint64_t blockSize);

// Throws PlatformError, saying what the copy needs and what it would leave, when a copy of
// `needed` bytes would leave less than RoomToLeave free.
void CheckRoomFor(std::uint64_t needed, const platform::DiskSpace& space);

}  // namespace dw::keep
