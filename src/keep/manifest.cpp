/*
 * Turns a manifest into JSON text and back, and judges whether a parsed one may be restored.
 * ManifestJson and ParseManifest must agree on every key and kind name. ParseManifest checks
 * types, number ranges and data runs, but not names or the order of items: that is left to
 * WhyNotRestorable, which has to be asked before anything is built from the manifest. ExtentsFit
 * is also used while copying, so that data runs the parser would refuse are not recorded.
 */
#include "keep/manifest.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "platform/platform_error.h"

namespace dw::keep {

namespace {

using nlohmann::json;

// ParseManifest refuses any other number, so raising this alone would make the entries already in
// a store unreadable.
constexpr int kFormat = 1;

// Decides whether a text can be a JSON string as it is: the library throws when it dumps a string
// that is not valid UTF-8, and a Linux file name may hold any bytes.
bool IsUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // The index of the character's last byte must lie inside the text: a three-byte lead at index
    // 0 of a two-byte text gives 0 + 2 >= 2 and is refused before anything past the end is read.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs each length, indexed by the number of following bytes. C0 AF
    // decodes to 0x2F, below 0x80, and is refused as overlong. Surrogates and codes above 0x10FFFF
    // are not valid UTF-8 either.
    static const std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Taken as unsigned, since a negative char would index before the digits.
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw platform::PlatformError("The manifest holds a damaged name.");
}

std::string Unhex(const std::string& hex) {
  if (hex.size() % 2 != 0) throw platform::PlatformError("The manifest holds a damaged name.");
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
  }
  return bytes;
}

// Writes one of two keys, which GetText looks for in turn. A path that is the single byte E9 is
// not UTF-8, so it is stored as "pathBytes": "e9" and comes back byte for byte.
void PutText(json& j, const char* key, const std::string& text) {
  if (IsUtf8(text)) {
    j[key] = text;
  } else {
    j[std::string(key) + "Bytes"] = Hex(text);
  }
}

// A whole number of the manifest as T. The JSON library hands out any number as any type, and
// a fraction or a number out of T's range would convert with undefined behaviour: refused.
template <class T>
T Whole(const json& value) {
  // Must be asked first: the library also calls an unsigned number an integer, and one above the
  // signed range would turn negative if read as int64.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (std::in_range<T>(n)) return static_cast<T>(n);
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (std::in_range<T>(n)) return static_cast<T>(n);
  }
  throw platform::PlatformError("The manifest holds a number this program never writes.");
}

// A missing key gives an empty text, not an error, which is what lets manifests without "volumeId"
// or "folder" load. A value that is not a string throws the library's exception, which
// ParseManifest translates.
std::string GetText(const json& j, const char* key) {
  if (const auto it = j.find(key); it != j.end()) return it->get<std::string>();
  if (const auto it = j.find(std::string(key) + "Bytes"); it != j.end()) {
    return Unhex(it->get<std::string>());
  }
  return {};
}

const char* KindName(ManifestItem::Kind kind) {
  switch (kind) {
    case ManifestItem::Kind::kFolder:
      return "folder";
    case ManifestItem::Kind::kFile:
      return "file";
    case ManifestItem::Kind::kLink:
      return "link";
    case ManifestItem::Kind::kOther:
      break;
  }
  return "other";
}

// An unknown name becomes kOther here, while KeptKindOf refuses one.
ManifestItem::Kind KindOf(const std::string& name) {
  if (name == "folder") return ManifestItem::Kind::kFolder;
  if (name == "file") return ManifestItem::Kind::kFile;
  if (name == "link") return ManifestItem::Kind::kLink;
  return ManifestItem::Kind::kOther;
}

// These names are part of the stored format: KeptKindOf must know each string returned here, or
// the entry can no longer be read.
const char* KeptKindName(scan::KeptKind kind) {
  switch (kind) {
    case scan::KeptKind::kWormShortcut:
      return "wormShortcut";
    case scan::KeptKind::kWormPayload:
      return "wormPayload";
    case scan::KeptKind::kRuled:
    // The computer's kept items have a record of their own, never a drive manifest.
    case scan::KeptKind::kStartupEntry:
    case scan::KeptKind::kComputerProgram:
    case scan::KeptKind::kComputerFile:
      break;
  }
  return "ruled";
}

// A manifest written before kinds were recorded is one of the older rules' removals.
scan::KeptKind KeptKindOf(const json& j) {
  const auto it = j.find("kind");
  if (it == j.end()) return scan::KeptKind::kRuled;
  const std::string name = it->get<std::string>();
  if (name == "wormShortcut") return scan::KeptKind::kWormShortcut;
  if (name == "wormPayload") return scan::KeptKind::kWormPayload;
  if (name == "ruled") return scan::KeptKind::kRuled;
  throw platform::PlatformError("The manifest holds a kind of entry this program never writes.");
}

json ExtentsJson(const std::vector<platform::DataExtent>& extents) {
  json runs = json::array();
  for (const platform::DataExtent& extent : extents) runs.push_back({extent.offset, extent.length});
  return runs;
}

std::vector<platform::DataExtent> ParseExtents(const json& runs, std::int64_t size) {
  const char* bad = "The manifest holds a file whose data runs cannot be restored.";
  // The count is checked before the loop, so a damaged file cannot make the list grow without
  // bound, and a negative size is refused before the cast below would make it huge.
  if (!runs.is_array() || runs.size() > platform::kMostDataExtents || size < 0) {
    throw platform::PlatformError(bad);
  }
  std::vector<platform::DataExtent> extents;
  for (const json& run : runs) {
    if (!run.is_array() || run.size() != 2 || !run[0].is_number_unsigned() ||
        !run[1].is_number_unsigned()) {
      throw platform::PlatformError(bad);
    }
    extents.push_back({run[0].get<std::uint64_t>(), run[1].get<std::uint64_t>()});
  }
  if (!ExtentsFit(extents, static_cast<std::uint64_t>(size))) throw platform::PlatformError(bad);
  return extents;
}

}  // namespace

// Holds when the runs are in ascending order, not empty, do not overlap and end within the size.
// Runs may touch, and an empty list fits any size: such a file is one hole.
bool ExtentsFit(const std::vector<platform::DataExtent>& extents, std::uint64_t size) {
  if (extents.size() > platform::kMostDataExtents) return false;
  std::uint64_t end = 0;
  for (const platform::DataExtent& extent : extents) {
    // The length is compared with the size before it is subtracted, so the subtraction cannot
    // wrap. For size 100, a run of 20 at offset 90 fails as 90 > 80. Adding offset and length
    // instead could overflow with numbers from a damaged manifest.
    if (extent.length == 0 || extent.offset < end || extent.length > size ||
        extent.offset > size - extent.length) {
      return false;
    }
    end = extent.offset + extent.length;
  }
  return true;
}

// How many bytes the content takes in the store, against item.size, which counts the holes too:
// two runs of 4096 in a file of 1 GB give 8192.
std::uint64_t StoredLength(const ManifestItem& item) {
  if (!item.extents) return static_cast<std::uint64_t>(item.size);
  std::uint64_t length = 0;
  for (const platform::DataExtent& extent : *item.extents) length += extent.length;
  return length;
}

std::string ManifestJson(const Manifest& manifest) {
  const KeptItem& kept = manifest.item;
  json j;
  j["format"] = kFormat;
  j["keptTime"] = kept.keptTime;
  PutText(j, "drive", kept.drive);
  PutText(j, "label", kept.label);
  // Left out when unknown, so that a reader can tell no serial from a serial of 0.
  if (kept.serial) j["serial"] = *kept.serial;
  if (!kept.volumeId.empty()) PutText(j, "volumeId", kept.volumeId);
  j["kind"] = KeptKindName(kept.kind);
  PutText(j, "location", kept.location);
  PutText(j, "hostPath", manifest.hostPath);
  PutText(j, "drivePath", kept.drivePath);
  PutText(j, "name", manifest.name);
  if (!manifest.folders.empty()) {
    // No name holds a "/" on either host.
    std::string joined;
    for (const std::string& part : manifest.folders) joined += (joined.empty() ? "" : "/") + part;
    PutText(j, "folder", joined);
  }
  j["isFolder"] = kept.isFolder;
  j["attributes"] = kept.attributes;
  j["size"] = kept.size;
  json items = json::array();
  for (const ManifestItem& item : manifest.items) {
    json i;
    i["kind"] = KindName(item.kind);
    PutText(i, "path", item.path);
    if (item.attributes) i["attributes"] = *item.attributes;
    i["lastWrite"] = item.lastWrite;
    if (item.kind == ManifestItem::Kind::kFile) {
      i["size"] = item.size;
      i["sha256"] = item.sha256;
      i["content"] = item.content;
      if (item.extents) i["extents"] = ExtentsJson(*item.extents);
    }
    if (item.kind == ManifestItem::Kind::kLink) PutText(i, "target", item.target);
    items.push_back(std::move(i));
  }
  j["items"] = std::move(items);
  return j.dump(1, '\t') + "\n";
}

Manifest ParseManifest(const std::string& text) {
  try {
    const json j = json::parse(text);
    // Comes before the other fields are read, so a manifest of another format is reported as such
    // and not as one with a missing field.
    if (Whole<int>(j.at("format")) != kFormat) {
      throw platform::PlatformError("The manifest is of an unknown format.");
    }
    Manifest manifest;
    KeptItem& kept = manifest.item;
    kept.keptTime = Whole<std::int64_t>(j.at("keptTime"));
    kept.drive = GetText(j, "drive");
    kept.label = GetText(j, "label");
    if (j.contains("serial")) kept.serial = Whole<std::uint32_t>(j.at("serial"));
    kept.volumeId = GetText(j, "volumeId");  // none in older keeps
    kept.kind = KeptKindOf(j);
    kept.location = GetText(j, "location");
    manifest.hostPath = GetText(j, "hostPath");
    kept.drivePath = GetText(j, "drivePath");
    manifest.name = GetText(j, "name");
    const std::string folder = GetText(j, "folder");
    for (std::size_t start = 0; start < folder.size();) {
      // Capped at the size because npos + 1 would wrap to 0 and the loop would never end. "a/b"
      // gives "a" with start 2, then "b" with start 4, which stops it. "a//b" gives an empty part,
      // which SafePart later refuses.
      const std::size_t slash = std::min(folder.find('/', start), folder.size());
      manifest.folders.push_back(folder.substr(start, slash - start));
      start = slash + 1;
    }
    kept.isFolder = j.at("isFolder").get<bool>();
    kept.attributes = Whole<std::uint32_t>(j.at("attributes"));
    kept.size = Whole<std::int64_t>(j.at("size"));
    for (const json& i : j.at("items")) {
      ManifestItem item;
      item.kind = KindOf(i.at("kind").get<std::string>());
      item.path = GetText(i, "path");
      if (i.contains("attributes")) item.attributes = Whole<std::uint32_t>(i.at("attributes"));
      item.lastWrite = i.contains("lastWrite") ? Whole<std::int64_t>(i.at("lastWrite")) : 0;
      if (item.kind == ManifestItem::Kind::kFile) {
        item.size = Whole<std::int64_t>(i.at("size"));
        item.sha256 = i.at("sha256").get<std::string>();
        item.content = i.at("content").get<std::string>();
        if (const auto runs = i.find("extents"); runs != i.end()) {
          // Needs item.size, read above, to check the runs against.
          item.extents = ParseExtents(*runs, item.size);
        }
      }
      if (item.kind == ManifestItem::Kind::kLink) item.target = GetText(i, "target");
      manifest.items.push_back(std::move(item));
    }
    return manifest;
  } catch (const json::exception& e) {
    throw platform::PlatformError(std::string("The manifest cannot be read: ") + e.what());
  }
}

namespace {

// One name of a path: no part of it can lead out of the entry being built. A ":" or "\\" is an
// ordinary character of a Linux name, and a folder that refuses one gets a valid name instead.
bool SafePart(const std::string& part) {
  // A zero byte can sit inside a std::string, but a system call would take the name as ending
  // there, so the name checked and the name used would differ.
  return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos &&
         part.find('\0') == std::string::npos;
}

bool SafeRelativePath(const std::string& path) {
  // The empty path is the entry itself. A leading, trailing or doubled "/" makes an empty part and
  // is refused, so no absolute path gets through.
  if (path.empty()) return true;
  for (std::size_t start = 0;;) {
    const auto slash = path.find('/', start);
    if (!SafePart(path.substr(start, slash - start))) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// Each item but the entry itself lies in a folder that an earlier item of the manifest makes, and
// no two items share a path: an item under a link would be written wherever the link points.
bool EveryItemInAFolder(const Manifest& manifest) {
  std::set<std::string> folders;
  std::set<std::string> seen;
  for (const ManifestItem& item : manifest.items) {
    if (!seen.insert(item.path).second) return false;
    if (!item.path.empty()) {
      const auto slash = item.path.rfind('/');
      // An item directly in the entry has the parent "", which is among the folders only if the
      // entry itself is a folder. A folder listed after its own content is refused too, as items
      // are looked at in order.
      const std::string parent = slash == std::string::npos ? "" : item.path.substr(0, slash);
      if (folders.count(parent) == 0) return false;
    }
    if (item.kind == ManifestItem::Kind::kFolder) folders.insert(item.path);
  }
  return true;
}

// A stored content name: a plain number-like name of the store's own.
bool SafeContent(const std::string& name) {
  // Stricter than for the names of the entry: this one is a file name inside the store, where "\\"
  // and ":" could lead elsewhere on a Windows host.
  return SafePart(name) && name.find_first_of("\\:") == std::string::npos;
}

}  // namespace

// Gives the reason for a refusal, or nothing when the manifest passes. The first item must be the
// entry itself, with an empty path, since the others are placed relative to it.
std::optional<std::string> WhyNotRestorable(const Manifest& manifest) {
  bool safe =
      SafePart(manifest.name) && !manifest.items.empty() && manifest.items.front().path.empty();
  for (const std::string& part : manifest.folders) safe = safe && SafePart(part);
  for (const ManifestItem& item : manifest.items) {
    safe = safe && SafeRelativePath(item.path);
    if (item.kind == ManifestItem::Kind::kFile) safe = safe && SafeContent(item.content);
  }
  if (!safe) return "The manifest holds a name that cannot be restored.";
  if (!EveryItemInAFolder(manifest)) {
    return "The manifest holds an item under a link or a file, which cannot be restored.";
  }
  return std::nullopt;
}

}  // namespace dw::keep
