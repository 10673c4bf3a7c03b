#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keep/kept_items.h"

namespace dw::keep {

// One thing met inside a kept entry: the entry itself (path ""), a folder, a file, a link.
struct ManifestItem {
  enum class Kind { kFolder, kFile, kLink, kOther };
  Kind kind = Kind::kFile;
  std::string path;  // relative to the entry, parts joined with "/"
  std::optional<std::uint32_t> attributes;
  std::int64_t size = 0;       // files
  std::int64_t lastWrite = 0;  // seconds since the Unix epoch
  std::string target;          // links: the target text
  std::string sha256;          // files: lower-case hex of the original bytes
  std::string content;         // files: the numbered name its bytes are stored under
};

// What the store records about one kept entry, beside its content.
struct Manifest {
  KeptItem item;                    // id is the store folder's name and is not written
  std::string name;                 // the entry's own name in the drive's root
  std::string hostPath;             // where the entry really was
  std::vector<ManifestItem> items;  // pre-order, the entry first
};

// The manifest as JSON text. Texts that are not UTF-8 (Linux names may hold any byte) are kept
// byte for byte as hex under the key with "Bytes" appended.
std::string ManifestJson(const Manifest& manifest);
// Throws platform::PlatformError when the text is not a manifest this program wrote.
Manifest ParseManifest(const std::string& json);

}  // namespace dw::keep
