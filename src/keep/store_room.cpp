/*
 * Refuses a copy by exception when it would eat into a reserve sized from the whole disk, and
 * rounds file sizes up to whole blocks.
 */
#include "keep/store_room.h"

#include <algorithm>
#include <string>

#include "platform/platform_error.h"
#include "scan/texts/size_text.h"

namespace dw::keep {

std::uint64_t RoomToLeave(std::uint64_t total) {
  constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
  // The 1 GiB cap takes over from a total of 20 GiB.
  return std::min(total / 20, kGiB);
}

std::uint64_t BlocksFor(std::uint64_t bytes, std::uint64_t blockSize) {
  if (blockSize == 0) return bytes;
  // 4097 bytes in 4096-byte blocks give 8192; 0 bytes give 0.
  return (bytes / blockSize + (bytes % blockSize != 0 ? 1 : 0)) * blockSize;
}

void CheckRoomFor(std::uint64_t needed, const platform::DiskSpace& space) {
  const std::uint64_t reserve = RoomToLeave(space.total);
  // Comparing first keeps the unsigned subtraction from wrapping round to a huge remainder.
  if (needed <= space.available && space.available - needed >= reserve) return;
  const std::uint64_t left = needed <= space.available ? space.available - needed : 0;
  throw platform::PlatformError("A copy needs " + scan::SizeText(needed) +
                                " and would leave only " + scan::SizeText(left) +
                                " free on the disk that holds the kept items, where " +
                                scan::SizeText(reserve) + " must stay free.");
}

}  // namespace dw::keep
