/*
 * Collects hashes from the manifests in the store of kept items, for the rules to compare files
 * with. Only entries kept as a worm's payload contribute.
 */
#include "computer/removed_payloads.h"

#include "keep/manifest.h"
#include "keep/store_layout.h"
#include "platform/platform_error.h"

namespace dw::computer {

RemovedPayloads RemovedPayloadHashes(platform::HostFiles& files, const std::string& storeFolder) {
  RemovedPayloads hashes;
  // No store yet means an empty set, with which the rules match nothing by hash.
  if (!files.IsFolder(storeFolder)) return hashes;
  for (const std::string& id : files.List(storeFolder)) {
    if (!keep::IsId(id)) continue;
    // Inside the loop, so a PlatformError costs this one entry and the others are still read.
    try {
      const auto reader =
          files.OpenFile(files.Join(files.Join(storeFolder, id), keep::kManifestName));
      std::string text;
      char buffer[16 * 1024];
      for (std::size_t read; (read = reader->Read(buffer, sizeof buffer)) != 0;) {
        text.append(buffer, read);
      }
      const keep::Manifest manifest = keep::ParseManifest(text);
      if (manifest.item.kind != scan::KeptKind::kWormPayload) continue;
      for (const keep::ManifestItem& item : manifest.items) {
        if (item.kind == keep::ManifestItem::Kind::kFile && !item.sha256.empty()) {
          hashes.insert(item.sha256);
        }
      }
    } catch (const platform::PlatformError&) {
      // An entry being written or damaged: the store's own list reports it.
    }
  }
  return hashes;
}

}  // namespace dw::computer
