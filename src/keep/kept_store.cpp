#include "keep/kept_store.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "keep/held_folders.h"
#include "keep/store_layout.h"
#include "platform/long_work.h"
#include "platform/platform_error.h"

namespace dw::keep {

namespace {

using platform::PlatformError;
using platform::WorkCancelled;
using platform::WorkProgress;

constexpr std::size_t kChunk = 64 * 1024;
// Names tried for building a restored entry before giving up.
constexpr int kBuildingAttempts = 1000;

std::string Sentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

// The folder holding an item of a manifest, by its path in the entry ("" for the entry's own).
std::string ParentPath(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsLetterRoot(const std::string& root) {
  return root.size() == 2 && root[1] == ':' &&
         ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'));
}

// A letter root, or a path from the top of the host's folders: "/media/ann/STICK",
// "E:\\sticks\\one", a network share.
bool IsAbsolute(const std::string& root) {
  if (IsLetterRoot(root) || root.starts_with("/") || root.starts_with("\\\\")) return true;
  return root.size() >= 3 && IsLetterRoot(root.substr(0, 2)) && (root[2] == '\\' || root[2] == '/');
}

// Reads the stored bytes of one file back into their original form, hashing them; calls
// `sink` with each piece. Returns the hex digest and the size.
template <class Sink>
std::pair<std::string, std::int64_t> ReadBack(const StoreServices& s, const std::string& path,
                                              Sink sink, WorkProgress* progress) {
  s.sha256.Reset();  // a read or a write that failed midway left its bytes in the shared hash
  const auto reader = s.files.OpenFile(path);
  std::vector<char> buffer(kChunk);
  std::uint64_t offset = 0;
  for (;;) {
    const std::size_t n = reader->Read(buffer.data(), buffer.size());
    if (n == 0) break;
    Scramble(buffer.data(), n, offset);
    s.sha256.Update(buffer.data(), n);
    sink(buffer.data(), n);
    offset += n;
    if (progress != nullptr) {
      progress->Add(n);
      progress->ThrowIfCancelled();
    }
  }
  return {HexDigest(s.sha256.Finish()), static_cast<std::int64_t>(offset)};
}

// The note a mark holds, as much of it as a list shows; none when it cannot be read.
std::string ReadNote(const StoreServices& s, const std::string& path) {
  constexpr std::size_t kMost = 4096;
  std::string note;
  try {
    const auto reader = s.files.OpenFile(path);
    std::vector<char> buffer(kMost);
    for (std::size_t n;
         note.size() < kMost && (n = reader->Read(buffer.data(), buffer.size())) > 0;) {
      note.append(buffer.data(), std::min(n, kMost - note.size()));
    }
  } catch (const std::exception&) {
    return {};  // the mark itself says enough
  }
  return note;
}

struct DamagedCopy {
  std::string path;
};

// The stored bytes read back are the ones recorded: as many and with the same hash.
bool Matches(const ManifestItem& item, const std::pair<std::string, std::int64_t>& read) {
  return read.first == item.sha256 && read.second >= 0 &&
         static_cast<std::uint64_t>(read.second) == StoredLength(item);
}

// Puts the stored runs of a file with holes each at its own place; what lies between is never
// written and stays a hole.
class RunWriter {
 public:
  RunWriter(platform::FileWriter& writer, const std::vector<platform::DataExtent>& extents,
            const std::string& path)
      : writer_(writer), extents_(extents), path_(path) {}

  void operator()(const char* data, std::size_t size) {
    while (size > 0) {
      if (left_ == 0) {
        if (next_ == extents_.size()) throw DamagedCopy{path_};  // more bytes than runs
        writer_.SeekTo(extents_[next_].offset);
        left_ = extents_[next_++].length;
      }
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_));
      writer_.Write(data, piece);
      data += piece;
      size -= piece;
      left_ -= piece;
    }
  }

 private:
  platform::FileWriter& writer_;
  const std::vector<platform::DataExtent>& extents_;
  const std::string& path_;
  std::size_t next_ = 0;
  std::uint64_t left_ = 0;
};

}  // namespace

std::string KeptStore::EntryFolder(const std::string& id) {
  const std::string folder = IsId(id) ? s_.files.Join(s_.folder, id) : std::string();
  if (folder.empty() || !s_.files.IsFolder(folder)) {
    throw PlatformError("No kept item has the id " + id + ".");
  }
  return folder;
}

std::optional<platform::DrivePlace> KeptStore::PlaceNow(const KeptItem& kept) {
  auto place = s_.places.Find(kept.drive);
  // A letter, or a folder, may now stand for another stick: its label and serial tell.
  const bool otherLabel =
      place && (IsLetterRoot(kept.drive) || !kept.label.empty()) && place->label != kept.label;
  const bool otherSerial = place && kept.serial && place->serial != kept.serial;
  // The file system recorded is the one there now, mounted: a bare mount folder left after
  // the stick went is on another one (the host's own disk).
  const bool otherVolume = place && !kept.volumeId.empty() && place->volumeId != kept.volumeId;
  // A folder recorded by a relative path (by an older keep) could be anywhere now.
  if (!place || otherLabel || otherSerial || otherVolume || !IsAbsolute(kept.drive)) {
    return std::nullopt;
  }
  return place;
}

Manifest KeptStore::Load(const std::string& entryFolder) {
  std::string text;
  const auto reader = s_.files.OpenFile(s_.files.Join(entryFolder, kManifestName));
  std::vector<char> buffer(kChunk);
  for (std::size_t n; (n = reader->Read(buffer.data(), buffer.size())) > 0;) {
    text.append(buffer.data(), n);
  }
  Manifest manifest = ParseManifest(text);
  if (const auto why = WhyNotRestorable(manifest)) throw PlatformError(*why);
  return manifest;
}

std::vector<KeptItem> KeptStore::List() {
  std::vector<KeptItem> items;
  if (!s_.files.IsFolder(s_.folder)) return items;
  for (const std::string& name : s_.files.List(s_.folder)) {
    if (!IsId(name)) continue;
    KeptItem item;
    const std::string entryFolder = s_.files.Join(s_.folder, name);
    try {
      item = Load(entryFolder).item;
      const std::string mark = s_.files.Join(entryFolder, kPartlyRemovedMark);
      item.partlyRemoved = s_.files.Exists(mark);
      if (item.partlyRemoved) item.leftNote = ReadNote(s_, mark);
      item.restored = s_.files.Exists(s_.files.Join(entryFolder, kRestoredMark));
    } catch (const std::exception& e) {
      // Listed all the same, so that it can be seen and forgotten.
      item.keptTime = 0;
      item.drivePath = "(cannot be read: " + std::string(e.what()) + ")";
    }
    item.id = name;
    items.push_back(std::move(item));
  }
  std::sort(items.begin(), items.end(), [](const KeptItem& a, const KeptItem& b) {
    if (a.keptTime != b.keptTime) return a.keptTime > b.keptTime;
    return a.id.size() != b.id.size() ? a.id.size() > b.id.size() : a.id > b.id;
  });
  return items;
}

void KeptStore::Verify(const std::string& entryFolder, const Manifest& manifest,
                       WorkProgress* progress) {
  for (const ManifestItem& item : manifest.items) {
    if (item.kind != ManifestItem::Kind::kFile) continue;
    std::pair<std::string, std::int64_t> read;
    try {
      read = ReadBack(
          s_, s_.files.Join(entryFolder, item.content), [](const char*, std::size_t) {}, progress);
    } catch (const WorkCancelled&) {
      throw;
    } catch (const std::exception&) {
      throw DamagedCopy{item.path};
    }
    if (!Matches(item, read)) throw DamagedCopy{item.path};
  }
}

namespace {

// The attributes each item had when it was kept, set last (a read-only one takes no new time)
// and innermost first. Only read-only, hidden and system are given back: archive alone is how
// any new file starts, and the rest (folder, sparse, link) is what the item is, not a choice.
template <class ParentOf>
void RestoreAttributes(const Manifest& manifest, ParentOf& parentOf) {
  constexpr std::uint32_t kGivenBack = 0x07;
  constexpr std::uint32_t kKept = 0x27;  // read-only, hidden, system, archive
  for (auto it = manifest.items.rbegin(); it != manifest.items.rend(); ++it) {
    if (!it->attributes || (*it->attributes & kGivenBack) == 0) continue;
    if (it->kind != ManifestItem::Kind::kFile && it->kind != ManifestItem::Kind::kFolder) continue;
    const auto [folder, name] = parentOf(it->path);
    folder->SetAttributes(name, *it->attributes & kKept);
  }
}

}  // namespace

// Makes the entry's tree under `building` (a name not yet taken in `place`), checking each file's
// bytes again as they are written. Every item is made in its folder as held open, found from
// `place` by names alone, so nothing is written through a link, whoever made it and whenever.
void KeptStore::Build(const std::string& entryFolder, const Manifest& manifest,
                      platform::HostFolder& place, const std::string& building,
                      WorkProgress* progress) {
  std::optional<HeldFolders> held;
  // The name each item is made under: its own, or one its folder takes in its place.
  std::map<std::string, std::string> madeAs;
  std::set<std::pair<std::string, std::string>> taken;  // the folder's path, a name made there
  // The folder an item lies in, and its name there; `making` chooses that name.
  const auto parentOf = [&](const std::string& path,
                            bool making = false) -> std::pair<platform::HostFolder*, std::string> {
    if (path.empty()) return {&place, building};
    if (!making) return {&held->At(ParentPath(path)), madeAs.at(path)};
    const std::string parent = ParentPath(path);
    platform::HostFolder& folder = held->At(parent);
    const std::string own = path.substr(parent.empty() ? 0 : parent.size() + 1);
    const std::string valid = folder.ValidName(own);
    std::string name = valid;
    for (int n = 2; taken.count({parent, name}) != 0; ++n) {
      name = valid + " (" + std::to_string(n) + ")";
    }
    taken.emplace(parent, name);
    if (name != own) renamed_.emplace_back(path, name);
    madeAs[path] = name;
    return {&folder, name};
  };
  std::vector<std::pair<std::string, std::int64_t>> folderTimes;
  std::vector<std::pair<std::string, std::string>> links;
  for (const ManifestItem& item : manifest.items) {
    if (progress != nullptr) progress->ThrowIfCancelled();
    const auto [folder, name] = parentOf(item.path, true);
    switch (item.kind) {
      case ManifestItem::Kind::kFolder: {
        auto made = folder->MakeFolder(name);
        if (item.path.empty()) {
          held.emplace(std::move(made));
        } else {
          held->Made(item.path, std::move(made));
        }
        folderTimes.emplace_back(item.path, item.lastWrite);
        break;
      }
      case ManifestItem::Kind::kFile: {
        const auto writer = folder->CreateFile(name);
        const std::string stored = s_.files.Join(entryFolder, item.content);
        const auto read =
            item.extents
                ? ReadBack(s_, stored, RunWriter{*writer, *item.extents, item.path}, progress)
                : ReadBack(
                      s_, stored, [&](const char* data, std::size_t n) { writer->Write(data, n); },
                      progress);
        // The length past the last run, and any holes, stay holes.
        if (item.extents) writer->SetSize(static_cast<std::uint64_t>(item.size));
        writer->Finish();
        if (!Matches(item, read)) throw DamagedCopy{item.path};
        folder->SetLastWrite(name, item.lastWrite);
        break;
      }
      case ManifestItem::Kind::kLink:
        links.emplace_back(item.path, item.target);  // last, so that nothing is written through one
        break;
      case ManifestItem::Kind::kOther:
        break;  // a device or pipe: nothing that holds the owner's data
    }
  }
  for (const auto& [path, target] : links) {
    const auto [folder, name] = parentOf(path);
    folder->MakeLink(name, target);
  }
  // Innermost first, as making an entry inside a folder changes the folder's time.
  for (auto it = folderTimes.rbegin(); it != folderTimes.rend(); ++it) {
    const auto [folder, name] = parentOf(it->first);
    folder->SetLastWrite(name, it->second);
  }
  RestoreAttributes(manifest, parentOf);
}

namespace {

// What a restore tells besides its success when names had to change: the folder it went into
// does not take them.
std::string RenamedNote(const std::string& drivePath, const std::string& name,
                        const std::string& restoredName,
                        const std::vector<std::pair<std::string, std::string>>& renamed,
                        const std::string& into) {
  if (restoredName == name && renamed.empty()) return {};
  std::string note = drivePath + " was restored into " + into;
  if (restoredName != name) note += " as \"" + restoredName + "\"";
  note += ", as that folder does not take ";
  if (renamed.empty()) return note + "the name \"" + name + "\".";
  note += "every name in it; " + std::to_string(renamed.size()) +
          (renamed.size() == 1 ? " name inside was changed: " : " names inside were changed: ");
  constexpr std::size_t kShown = 3;
  for (std::size_t i = 0; i < renamed.size() && i < kShown; ++i) {
    const std::string& path = renamed[i].first;
    const auto slash = path.rfind('/');
    note += (i == 0 ? "\"" : ", \"") + path.substr(slash == std::string::npos ? 0 : slash + 1) +
            "\" as \"" + renamed[i].second + "\"";
  }
  return note + (renamed.size() > kShown ? ", and more." : ".");
}

// The bytes the store holds for the entry: what checking it and writing it back each read.
std::uint64_t StoredBytes(const Manifest& manifest) {
  std::uint64_t bytes = 0;
  for (const ManifestItem& item : manifest.items) {
    if (item.kind == ManifestItem::Kind::kFile) bytes += StoredLength(item);
  }
  return bytes;
}

}  // namespace

RestoreOutcome KeptStore::Restore(const std::string& id, const std::optional<std::string>& folder,
                                  WorkProgress* progress) {
  const std::string entryFolder = EntryFolder(id);
  renamed_.clear();
  note_.clear();
  Manifest manifest;
  try {
    manifest = Load(entryFolder);
  } catch (const std::exception& e) {
    throw PlatformError("Kept item " + id + " cannot be read: " + Sentence(e.what()));
  }
  const std::string damaged = "The kept copy of " + manifest.item.drivePath + " is damaged: ";
  const std::uint64_t bytes = StoredBytes(manifest);
  if (progress != nullptr) {
    progress->SetWhat("Checking the copy of");
    progress->SetTotal(bytes, WorkProgress::Unit::kBytes);
  }
  try {
    Verify(entryFolder, manifest, progress);
  } catch (const DamagedCopy& d) {
    throw PlatformError(damaged + "\"" + (d.path.empty() ? manifest.name : d.path) +
                        "\" does not match its recorded hash. Nothing was restored.");
  }

  std::string destination;
  if (folder) {
    if (!s_.files.IsFolder(*folder)) throw PlatformError(*folder + " is not a folder.");
    destination = *folder;
  } else {
    const auto place = PlaceNow(manifest.item);
    if (!place) return RestoreOutcome::kDriveAbsent;
    destination = place->folder;
  }
  // To its place: into the folders that held it on the drive, made again where they are gone.
  const std::vector<std::string> below = folder ? std::vector<std::string>() : manifest.folders;
  std::string into = destination;
  for (const std::string& part : below) into = s_.files.Join(into, part);
  std::string target = s_.files.Join(into, manifest.name);
  const auto taken = [&] {
    if (!folder) return RestoreOutcome::kNameTaken;
    throw PlatformError(target + " already exists. Nothing was restored.");
  };
  const auto failed = [&](const std::string& why, const std::string& leftover = {}) {
    return PlatformError("Kept item " + id + " could not be restored to " + into + ": " +
                         Sentence(why) + " Nothing was restored." + leftover);
  };
  // Every step from here acts in the destination as opened now, by names alone: `held` goes
  // from the destination down to the folder the entry goes into.
  std::vector<std::unique_ptr<platform::HostFolder>> held;
  std::optional<std::size_t> firstMade;  // the first of `below` made by this restore
  // Folders this restore made for nothing go again, once nothing holds them open.
  const auto unmake = [&]() -> std::string {
    if (!firstMade) return {};
    held.resize(*firstMade + 1);
    try {
      held.back()->RemoveTree(below[*firstMade]);
    } catch (const std::exception& e) {
      std::string made = destination;
      for (std::size_t i = 0; i <= *firstMade; ++i) made = s_.files.Join(made, below[i]);
      return " The folder " + made + " made for it is left (" + e.what() + ").";
    }
    return {};
  };
  try {
    held.push_back(s_.files.OpenFolder(destination));
    for (std::size_t i = 0; i < below.size(); ++i) {
      if (held.back()->Exists(below[i])) {
        held.push_back(held.back()->OpenFolder(below[i]));
      } else {
        if (!firstMade) firstMade = i;
        held.push_back(held.back()->MakeFolder(below[i]));
      }
    }
  } catch (const std::exception& e) {
    throw failed(e.what(), unmake());
  }
  platform::HostFolder& place = *held.back();
  // The name it goes back under, valid where it goes.
  std::string restoredName;
  try {
    restoredName = place.ValidName(manifest.name);
  } catch (const std::exception& e) {
    throw failed(e.what(), unmake());
  }
  target = s_.files.Join(into, restoredName);
  if (place.Exists(restoredName)) return taken();

  // Built under a name of its own beside the target and renamed only when complete.
  std::string building;
  for (int attempt = 0; building.empty() || place.Exists(building); ++attempt) {
    if (attempt == kBuildingAttempts) throw failed("No free name to build it under.", unmake());
    building = ".restoring-" + id + "-" + std::to_string(attempt);
  }
  if (progress != nullptr) {
    progress->SetWhat("Restoring");
    progress->SetTotal(bytes, WorkProgress::Unit::kBytes);
  }
  try {
    Build(entryFolder, manifest, place, building, progress);
    // On the drive itself before it shows as restored: the stick may be pulled at once.
    place.Flush();
    place.Rename(building, restoredName);
  } catch (...) {
    std::string leftover;
    try {
      if (place.Exists(building)) place.RemoveTree(building);
    } catch (const std::exception& e) {
      leftover =
          " A part of it is left in " + s_.files.Join(into, building) + " (" + e.what() + ").";
    }
    const bool nameTaken = place.Exists(restoredName);
    if (leftover.empty()) leftover = unmake();
    try {
      throw;
    } catch (const WorkCancelled&) {
      // Cleaned up as after a failure; only a part that could not be deleted is told of.
      throw WorkCancelled(leftover);
    } catch (const DamagedCopy& d) {
      throw PlatformError(damaged + "\"" + (d.path.empty() ? manifest.name : d.path) +
                          "\" does not match its recorded hash. Nothing was restored." + leftover);
    } catch (const std::exception& e) {
      if (nameTaken) return taken();
      throw failed(e.what(), leftover);
    }
  }
  lastRestored_ = target;
  note_ = RenamedNote(manifest.item.drivePath, manifest.name, restoredName, renamed_, into);
  try {
    const std::string mark = s_.files.Join(entryFolder, kRestoredMark);
    if (!s_.files.Exists(mark)) s_.files.CreateFile(mark, true)->Finish();
  } catch (const std::exception& e) {
    // The entry is back; only the list's mark is missing, which the user is told.
    throw PlatformError(
        manifest.item.drivePath + " was restored to " + target +
        ", but its kept copy could not be marked as restored: " + Sentence(e.what()));
  }
  return RestoreOutcome::kRestored;
}

void KeptStore::Forget(const std::string& id, WorkProgress* progress) {
  const std::string entryFolder = EntryFolder(id);
  // Once the deletion has begun it goes to the end: half a copy would help no one.
  if (progress != nullptr) progress->ThrowIfCancelled();
  try {
    s_.files.RemoveTree(entryFolder);
  } catch (const std::exception& e) {
    throw PlatformError("Kept item " + id + " could not be deleted: " + Sentence(e.what()));
  }
}

}  // namespace dw::keep
