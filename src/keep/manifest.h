#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keep/kept_items.h"
#include "platform/root_tree_reader.h"

namespace dw::keep {

// One thing met inside a kept entry: the entry itself (path ""), a folder, a file, a link.
struct ManifestItem {
  enum class Kind { kFolder, kFile, kLink, kOther };
  Kind kind = Kind::kFile;
  std::string path;  // relative to the entry, parts joined with "/"
  std::optional<std::uint32_t> attributes;
  std::int64_t size = 0;       // files: the length, holes included
  std::int64_t lastWrite = 0;  // seconds since the Unix epoch
  std::string target;          // links: the target text
  // Files: lower-case hex of the stored bytes, turned back: the original bytes, or for a file
  // with holes its data runs one after the other (the holes are known zeros).
  std::string sha256;
  std::string content;  // files: the numbered name its bytes are stored under
  // Files with holes: where each stored run goes, in order and apart, all within `size`. The
  // stored content is these runs one after the other; absent for a file stored whole.
  std::optional<std::vector<platform::DataExtent>> extents;
};

// How many bytes a file's content holds in the store: its data runs, or its whole length.
std::uint64_t StoredLength(const ManifestItem& item);

// Whether data runs can describe a file of `size` bytes: in order and apart, none empty, all
// within the file, and no more than a keep records. A manifest changed by hand could otherwise
// make a restore write anywhere or for ever.
bool ExtentsFit(const std::vector<platform::DataExtent>& extents, std::uint64_t size);

// What the store records about one kept entry, beside its content.
struct Manifest {
  KeptItem item;     // id is the store folder's name and is not written
  std::string name;  // the entry's own name in the folder that held it
  // The folders that held the entry below the drive's root, outermost first; none for an entry
  // of the root itself, or when the keep could not tell (older keeps record none).
  std::vector<std::string> folders;
  std::string hostPath;             // where the entry really was
  std::vector<ManifestItem> items;  // pre-order, the entry first
};

// The manifest as JSON text. Texts that are not UTF-8 (Linux names may hold any byte) are kept
// byte for byte as hex under the key with "Bytes" appended.
std::string ManifestJson(const Manifest& manifest);
// Throws platform::PlatformError when the text is not a manifest this program wrote.
Manifest ParseManifest(const std::string& json);

// Why a restore could not build the entry the manifest describes, or none: a name that could
// lead out of the entry ("", ".", "..", one holding "/"), an item under a link or a file, two
// items of one path. Any other name is restored, made valid where the folder needs it.
std::optional<std::string> WhyNotRestorable(const Manifest& manifest);

}  // namespace dw::keep
