#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/drive_places.h"
#include "platform/host_files.h"
#include "platform/sha256.h"

namespace dw::keep {

// What keeping, listing, restoring and forgetting need from the outside world.
struct StoreServices {
  platform::HostFiles& files;
  platform::Sha256& sha256;
  platform::DrivePlaces& places;
  std::string folder;                 // the store of kept items
  std::function<std::int64_t()> now;  // seconds since the Unix epoch; the system clock if empty
  // Where the store notes what it did of its own accord; nowhere if empty.
  std::function<void(const std::string&)> log = {};
};

}  // namespace dw::keep
