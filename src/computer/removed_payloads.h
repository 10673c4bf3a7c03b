#pragma once

#include <string>

#include "computer/computer_rules.h"
#include "platform/host_files.h"

namespace dw::computer {

// The SHA-256 of every file of every worm program that a scan removed from a stick and kept in
// the store of kept items at `storeFolder`. A manifest that cannot be read adds nothing.
RemovedPayloads RemovedPayloadHashes(platform::HostFiles& files, const std::string& storeFolder);

}  // namespace dw::computer
