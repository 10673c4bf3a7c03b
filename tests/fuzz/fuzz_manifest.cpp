// The manifest reader: any text is either refused with the platform's own error or read as a
// manifest that writes back to a text reading as the same manifest, names that are not UTF-8
// included.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "keep/manifest.h"
#include "platform/platform_error.h"

namespace {

bool Same(const dw::keep::ManifestItem& a, const dw::keep::ManifestItem& b) {
  return a.kind == b.kind && a.path == b.path && a.attributes == b.attributes &&
         a.size == b.size && a.lastWrite == b.lastWrite && a.target == b.target &&
         a.sha256 == b.sha256 && a.content == b.content;
}

bool Same(const dw::keep::Manifest& a, const dw::keep::Manifest& b) {
  const dw::keep::KeptItem& x = a.item;
  const dw::keep::KeptItem& y = b.item;
  if (x.keptTime != y.keptTime || x.drive != y.drive || x.label != y.label ||
      x.location != y.location || x.drivePath != y.drivePath || x.isFolder != y.isFolder ||
      x.attributes != y.attributes || x.size != y.size || a.name != b.name ||
      a.hostPath != b.hostPath || a.items.size() != b.items.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    if (!Same(a.items[i], b.items[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  dw::keep::Manifest read;
  try {
    read = dw::keep::ParseManifest(text);
  } catch (const dw::platform::PlatformError&) {
    return 0;  // refused, as it should be; any other exception ends the run
  }
  const std::string written = dw::keep::ManifestJson(read);
  const dw::keep::Manifest again = dw::keep::ParseManifest(written);
  DW_FUZZ_CHECK(Same(read, again));
  DW_FUZZ_CHECK(dw::keep::ManifestJson(again) == written);
  return 0;
}
