#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sha256.h"

namespace dw::keep {

// Inside the store: one folder per kept entry, named by its id (a decimal number), holding
// "manifest.json" and the content of each file under a numbered name. An entry is written into a
// folder whose name starts with "." and renamed to its id only when complete.
inline constexpr const char* kManifestName = "manifest.json";
inline constexpr const char* kIncomingPrefix = ".incoming-";
// An empty file in an entry's folder: only part of the entry left the drive, the rest is still
// there.
inline constexpr const char* kPartlyRemovedMark = "partly-removed";
// An empty file beside the manifest: the entry was put back once, the copy may go.
inline constexpr const char* kRestoredMark = "restored";

// The numbered name of the n-th file of an entry, counted from 1: "000001".
std::string ContentName(std::size_t n);

// True for a store folder name that is an id.
bool IsId(const std::string& name);

// Stored bytes are the original ones XORed with a fixed key by their offset in the file, so no
// program runs or opens a kept file by accident and no scanner takes the store for a threat.
// The same call turns stored bytes back.
void Scramble(char* data, std::size_t size, std::uint64_t offset);

std::string HexDigest(const platform::Sha256::Digest& digest);

}  // namespace dw::keep
