#include "keep/keeper.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "keep/kept_tree_copy.h"
#include "keep/manifest.h"
#include "keep/store_layout.h"
#include "keep/store_room.h"
#include "platform/long_work.h"
#include "platform/platform_error.h"

namespace dw::keep {

namespace {

using platform::PlatformError;
using platform::WorkCancelled;
using platform::WorkProgress;

constexpr int kIdAttempts = 1000;

std::string Sentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

// "Recycler/new.bin, Recycler/x (and 3 more)": what stayed, named as the drive shows it.
std::string StayedText(const std::string& drivePath, const std::vector<std::string>& paths) {
  constexpr std::size_t kNamed = 5;
  const char separator = drivePath.find('\\') != std::string::npos ? '\\' : '/';
  std::string text;
  for (std::size_t i = 0; i < paths.size() && i < kNamed; ++i) {
    std::string path = paths[i];
    std::replace(path.begin(), path.end(), '/', separator);
    if (!text.empty()) text += ", ";
    text += path.empty() ? drivePath : drivePath + separator + path;
  }
  if (paths.size() > kNamed) text += " (and " + std::to_string(paths.size() - kNamed) + " more)";
  return text;
}

std::int64_t Now(const StoreServices& s) {
  if (s.now) return s.now();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The drive's own folder from the entry's real location: the location without the name.
std::string DriveLocation(const std::string& hostPath, const std::string& name) {
  if (hostPath.size() <= name.size() ||
      hostPath.compare(hostPath.size() - name.size(), name.size(), name) != 0) {
    return hostPath;
  }
  std::string folder = hostPath.substr(0, hostPath.size() - name.size());
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\') &&
      folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  return folder;
}

// The folders between the drive's root folder and the entry, from where each really is on the
// host; none when the two paths do not line up, and the entry then goes back to the root.
std::vector<std::string> FoldersBelow(const StoreServices& s, const std::string& rootFolder,
                                      const std::string& hostPath, const std::string& name) {
  const std::string joined = s.files.Join("a", "b");
  const char separator = joined.size() == 3 ? joined[1] : '/';
  std::string prefix = rootFolder;
  if (prefix.empty() || prefix.back() != separator) prefix += separator;
  const std::string suffix = separator + name;
  if (hostPath.size() <= prefix.size() + suffix.size() || !hostPath.starts_with(prefix) ||
      !hostPath.ends_with(suffix)) {
    return {};
  }
  const std::string between =
      hostPath.substr(prefix.size(), hostPath.size() - prefix.size() - suffix.size());
  std::vector<std::string> folders;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(between.find(separator, start), between.size());
    const std::string part = between.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) {
      return {};
    }
    folders.push_back(part);
    if (end == between.size()) return folders;
    start = end + 1;
  }
}

bool IsLetterRoot(const std::string& root) {
  return root.size() == 2 && root[1] == ':' &&
         ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'));
}

std::string NewIncomingFolder(const StoreServices& s, std::int64_t now) {
  for (int attempt = 0;; ++attempt) {
    const std::string path = s.files.Join(
        s.folder, kIncomingPrefix + std::to_string(now) + "-" + std::to_string(attempt));
    if (s.files.Exists(path)) continue;
    try {
      s.files.CreateFolder(path, true);
      return path;
    } catch (const PlatformError&) {
      if (attempt >= kIdAttempts || !s.files.Exists(path)) throw;
    }
  }
}

}  // namespace

// A keep cut short by a kill or a power cut leaves its incoming folder, which nothing lists: the
// next look clears it. Only the store's own folders of that name go, never a link, and never
// one that another copy of the program is filling now.
void Keeper::LookAtStore() {
  if (looked_) return;
  const auto log = [&](const std::string& line) {
    if (s_.log) s_.log(line);
  };
  s_.files.CreateFolders(s_.folder);
  highestId_ = 0;
  for (const std::string& name : s_.files.List(s_.folder)) {
    if (IsId(name)) {
      highestId_ = std::max<std::uint64_t>(highestId_, std::stoull(name));
      continue;
    }
    const std::string path = s_.files.Join(s_.folder, name);
    if (!name.starts_with(kIncomingPrefix) || !s_.files.IsFolder(path) ||
        s_.files.FolderHeld(path)) {
      continue;
    }
    try {
      s_.files.RemoveTree(path);
      log("Removed " + path + ", a copy that was cut short.");
    } catch (const std::exception& e) {
      log("Could not remove " + path + ", a copy that was cut short: " + e.what());
    }
  }
  looked_ = true;
}

std::optional<platform::DrivePlace> Keeper::PlaceOf(const std::string& root) {
  const auto known = places_.find(root);
  if (known != places_.end()) return known->second;
  return places_.emplace(root, s_.places.Find(root)).first->second;
}

// Gives the complete entry the next free id; another program keeping at the same moment makes
// the rename fail, and the next number is tried.
std::string Keeper::PlaceUnderNewId(const std::string& incoming) {
  std::uint64_t id = highestId_ + 1;
  for (int attempt = 0;; ++attempt, ++id) {
    const std::string path = s_.files.Join(s_.folder, std::to_string(id));
    try {
      s_.files.Rename(incoming, path);
      highestId_ = id;
      return std::to_string(id);
    } catch (const PlatformError&) {
      if (attempt >= kIdAttempts || !s_.files.Exists(path)) throw;
    }
  }
}

void Keeper::Forget(Pending& copy) {
  try {
    s_.files.RemoveTree(copy.incoming);
  } catch (const std::exception& e) {
    const std::string note =
        " A part of the copy is left in " + copy.incoming + " (" + e.what() + ").";
    if (copy.failure) *copy.failure += note;
    if (s_.log) s_.log("Could not remove " + copy.incoming + ": " + e.what());
  }
}

// The copies are on the disk itself before their entries leave the drive: a crash or a power cut
// just after a removal must not take both. A disk that fails before the names are given leaves
// only incoming folders, which the store never lists.
void Keeper::Settle(std::vector<Pending*> copies) {
  const auto failAll = [&](const std::exception& e) {
    for (Pending* copy : copies) {
      if (copy->failure) continue;
      copy->failure = "The copy could not be written to " + s_.folder + ": " + Sentence(e.what());
      Forget(*copy);
    }
  };
  if (copies.empty()) return;
  try {
    s_.files.Flush(copies.front()->incoming);  // one file system holds the whole store
  } catch (const std::exception& e) {
    return failAll(e);
  }
  bool named = false;
  for (Pending* copy : copies) {
    try {
      copy->id = PlaceUnderNewId(copy->incoming);
      copy->incoming = s_.files.Join(s_.folder, copy->id);  // what goes should the flush fail
      named = true;
    } catch (const std::exception& e) {
      copy->failure = "The copy could not be written to " + s_.folder + ": " + Sentence(e.what());
      Forget(*copy);
    }
  }
  if (!named) return;
  try {
    s_.files.Flush(s_.folder);  // the new names, too
  } catch (const std::exception& e) {
    failAll(e);
  }
}

std::string Keeper::BatchFolder(std::int64_t now) {
  if (!batchFolder_.empty()) return batchFolder_;
  const std::string folder = NewIncomingFolder(s_, now);
  try {
    batchHold_ = s_.files.HoldFolder(folder);
  } catch (...) {
    try {
      s_.files.RemoveTree(folder);
    } catch (const std::exception&) {
      // the next look clears it
    }
    throw;
  }
  batchFolder_ = folder;
  return batchFolder_;
}

// What is left in the batch's folder is copies that were forgotten or never settled.
void Keeper::EndBatchFolder() {
  if (batchFolder_.empty()) return;
  try {
    s_.files.RemoveTree(batchFolder_);
  } catch (const std::exception& e) {
    if (s_.log) s_.log("Could not remove " + batchFolder_ + ": " + e.what());
  }
  batchHold_.reset();
  batchFolder_.clear();
}

void Keeper::BeginKeeping() {
  DropKeeping();
  batch_.clear();
  places_.clear();
  looked_ = false;
  lastHandle_.clear();
  lastId_.clear();
  lastKept_.reset();
  batching_ = true;
}

void Keeper::SettleKeeping() {
  std::vector<Pending*> copies;
  for (const auto& copy : batch_) {
    if (copy->id.empty() && !copy->failure) copies.push_back(copy.get());
  }
  Settle(std::move(copies));
  EndBatchFolder();
  batching_ = false;
  lastHandle_.clear();
}

void Keeper::DropKeeping() {
  for (const auto& copy : batch_) {
    if (copy->failure || !copy->id.empty()) continue;
    Forget(*copy);
    copy->failure = "The copy was not settled.";
  }
  batch_.clear();
  EndBatchFolder();
  batching_ = false;
  lastHandle_.clear();
}

void Keeper::Choose(const std::string& handle) {
  lastId_.clear();
  lastKept_.reset();
  lastHandle_.clear();
  for (const auto& copy : batch_) {
    if (copy->handle != handle) continue;
    if (copy->failure) throw PlatformError(*copy->failure);
    if (copy->id.empty()) throw PlatformError("Its copy is not on the disk yet, so it was left.");
    lastId_ = copy->id;
    lastKept_ = copy->identities;
    lastDrivePath_ = copy->drivePath;
    lastAttributes_ = copy->attributes;
    return;
  }
  throw PlatformError("No copy of it is kept, so it was left on the drive.");
}

void Keeper::Keep(platform::OpenedRoot& opened, const std::string& root, const std::string& name,
                  const std::string& drivePath, bool isFolder, scan::KeptKind kind,
                  WorkProgress* progress) {
  const std::string gone = "The drive is no longer there.";
  if (!opened.SameVolume()) throw PlatformError(gone);
  Manifest manifest;
  KeptItem& kept = manifest.item;
  kept.keptTime = Now(s_);
  kept.drive = root;
  kept.drivePath = drivePath;
  kept.isFolder = isFolder;
  kept.kind = kind;
  manifest.name = name;
  bool hostKnown = true;
  try {
    manifest.hostPath = opened.HostLocation(name);
  } catch (const std::exception&) {
    manifest.hostPath = drivePath;  // only shown to people
    hostKnown = false;
  }
  kept.location = DriveLocation(manifest.hostPath, name);
  if (!batching_) {
    // Outside a batch, every keep looks afresh.
    places_.clear();
    looked_ = false;
  }
  lastHandle_.clear();
  if (const auto place = PlaceOf(root)) {
    kept.label = place->label;
    kept.serial = place->serial;
    kept.volumeId = place->volumeId;
    if (hostKnown) manifest.folders = FoldersBelow(s_, place->folder, manifest.hostPath, name);
    // A folder given by a relative path is found again by its absolute one.
    if (!IsLetterRoot(root)) kept.drive = place->folder;
  }

  lastId_.clear();
  lastKept_.reset();
  platform::DiskSpace space;
  try {
    LookAtStore();
    space = s_.files.FreeSpace(s_.folder);
  } catch (const std::exception& e) {
    throw PlatformError("The store of kept items at " + s_.folder +
                        " cannot be written: " + e.what());
  }
  // A first look at the entry, so that a copy that would not fit is refused before anything
  // is written.
  // A file is measured as its copy begins, with no walk of its own.
  SizingVisitor sizing(space.blockSize, progress);
  if (isFolder) {
    try {
      opened.Walk(name, sizing);
    } catch (const WorkCancelled&) {
      throw;  // nothing was written yet
    } catch (const std::exception& e) {
      if (!opened.SameVolume()) throw PlatformError(gone);
      throw PlatformError("It could not be read for the copy: " + Sentence(e.what()));
    }
    CheckRoomFor(sizing.DiskUse(), space);
    if (progress != nullptr) progress->SetTotal(sizing.bytes, WorkProgress::Unit::kBytes);
  }
  std::string incoming;
  std::string handle;
  try {
    handle = "copy-" + std::to_string(batch_.size() + 1);
    incoming = s_.files.Join(BatchFolder(kept.keptTime), handle);
    s_.files.CreateFolder(incoming, true);
  } catch (const std::exception& e) {
    throw PlatformError("The store of kept items at " + s_.folder +
                        " cannot be written: " + e.what());
  }
  std::optional<platform::KeptIdentities> identities;
  std::optional<std::uint32_t> topAttributes;
  try {
    CopyingVisitor visitor(s_, incoming, manifest, progress);
    // What was asked about is what goes: an entry of another kind now is not copied.
    visitor.onTop = [&](const platform::TreeItem& top, platform::ContentReader* content) {
      const bool folderNow = top.kind == platform::TreeItem::Kind::kFolder;
      if (folderNow != isFolder) {
        throw ChangedError{folderNow ? "It is a folder now, not the file it was when asked about."
                                     : "It is no folder now, as it was when asked about."};
      }
      if (isFolder) return;
      try {
        sizing.Visit(top, sizing.WantsContent(top) ? content : nullptr);
        CheckRoomFor(sizing.DiskUse(), space);
      } catch (const std::exception& e) {
        throw RefusedError{e.what()};
      }
      if (progress != nullptr) progress->SetTotal(sizing.bytes, WorkProgress::Unit::kBytes);
    };
    try {
      opened.Walk(name, visitor);
    } catch (const WorkCancelled&) {
      throw;
    } catch (const ChangedError&) {
      throw;
    } catch (const RefusedError&) {
      throw;
    } catch (const std::exception& e) {
      // Whatever the walk itself throws comes from the drive.
      throw DriveReadError{"", e.what()};
    }
    if (manifest.items.empty()) throw DriveReadError{"", "nothing of it was found"};
    const ManifestItem& top = manifest.items.front();
    topAttributes = top.attributes;
    if (top.attributes) {
      kept.attributes = *top.attributes;
    } else {
      try {
        kept.attributes = opened.GetAttributes(name);
      } catch (const std::exception&) {
        kept.attributes = 0;  // the drive keeps none; 0 says so in the list
      }
    }
    const std::string text = ManifestJson(manifest);
    // A copy that no restore could bring back is no copy: the entry stays on the drive.
    if (const auto why = WhyNotRestorable(ParseManifest(text))) {
      throw PlatformError("It could not be restored from its copy: " + *why);
    }
    IntoStore([&] {
      const auto writer = s_.files.CreateFile(s_.files.Join(incoming, kManifestName), true);
      writer->Write(text.data(), text.size());
      writer->Finish();
    });
    identities = std::move(visitor.identities);
  } catch (...) {
    std::string leftover;
    try {
      s_.files.RemoveTree(incoming);
    } catch (const std::exception& e) {
      leftover = " A part of the copy is left in " + incoming + " (" + e.what() + ").";
    }
    if (!batching_) EndBatchFolder();
    // A vanished drive explains any failure to read it best.
    const bool present = opened.SameVolume();
    try {
      throw;
    } catch (const WorkCancelled&) {
      // The partial copy is gone, or the note says where it is left.
      throw WorkCancelled(leftover);
    } catch (const ChangedError& e) {
      throw scan::EntryChanged(e.reason + leftover);
    } catch (const RefusedError& e) {
      throw PlatformError(e.reason + leftover);
    } catch (const StoreWriteError& e) {
      throw PlatformError("The copy could not be written to " + s_.folder + ": " +
                          Sentence(e.reason) + leftover);
    } catch (const DriveReadError& e) {
      if (!present) throw PlatformError(gone + leftover);
      throw PlatformError((e.path.empty() ? std::string("It") : "\"" + e.path + "\"") +
                          " could not be read for the copy: " + Sentence(e.reason) + leftover);
    } catch (const std::exception& e) {
      throw PlatformError("No copy could be kept: " + Sentence(e.what()) + leftover);
    }
  }
  auto copy = std::make_unique<Pending>();
  copy->handle = handle;
  copy->incoming = incoming;
  copy->identities = std::move(identities);
  copy->drivePath = drivePath;
  copy->attributes = topAttributes;
  if (batching_) {
    lastHandle_ = handle;
    batch_.push_back(std::move(copy));
    return;
  }
  Settle({copy.get()});
  EndBatchFolder();
  if (copy->failure) throw PlatformError(*copy->failure);
  lastId_ = copy->id;
  lastKept_ = std::move(copy->identities);
  lastDrivePath_ = drivePath;
  lastAttributes_ = copy->attributes;
}

void Keeper::RemoveKept(platform::OpenedRoot& opened, const std::string& name,
                        const std::function<void()>& beforeEach) {
  if (lastId_.empty()) throw PlatformError("No copy of it is kept, so it was left on the drive.");
  if (!lastKept_) {
    throw PlatformError(
        "The drive cannot tell its entries apart, so only what was copied could not be told from "
        "what appeared since; it was left on the drive.");
  }
  const std::vector<std::string> stayed = opened.RemoveKeptEntries(name, *lastKept_, beforeEach);
  if (stayed.empty()) return;
  throw scan::PartlyLeft(
      "What is not in its copy stays on the drive: " + StayedText(lastDrivePath_, stayed) + ".");
}

void Keeper::RemovalFailed(platform::OpenedRoot& opened, const std::string& name) {
  if (lastId_.empty() || !opened.SameVolume()) return;
  // What is left of the entry now; a walk that fails finds it gone.
  PresentVisitor now;
  try {
    opened.Walk(name, now);
  } catch (const std::exception&) {
    if (!opened.SameVolume()) return;
    now.present.clear();
  }
  if (now.present.empty()) return;  // it went after all
  // Whole when every item of the copy is still there as it was copied; a drive that cannot tell
  // its entries apart leaves the copy, as part of it may have gone.
  const auto sameAsKept = [&](const std::string& path, const platform::TreeItem& item) {
    if (!lastKept_ || !item.identity) return false;
    const auto kept = lastKept_->find(path);
    return kept != lastKept_->end() &&
           platform::SameKeptEntry(path, kept->second.first, kept->second.second, item.kind,
                                   *item.identity);
  };
  // What the copy does not hold first, then what of the copy is still there; folders that only
  // lead to either are not named.
  std::vector<std::string> stayed;
  std::vector<std::string> stillKept;
  for (const auto& [path, item] : now.present) {
    if (!sameAsKept(path, item)) {
      stayed.push_back(path);
    } else if (item.kind != platform::TreeItem::Kind::kFolder) {
      stillKept.push_back(path);
    }
  }
  stayed.insert(stayed.end(), stillKept.begin(), stillKept.end());
  bool whole = lastKept_.has_value();
  if (lastKept_) {
    for (const auto& [path, kept] : *lastKept_) {
      const auto it = now.present.find(path);
      if (it == now.present.end() || !sameAsKept(path, it->second)) whole = false;
    }
  }
  if (whole) return Unkeep();
  if (stayed.empty()) stayed.push_back({});
  const std::string note = "Still on the drive: " + StayedText(lastDrivePath_, stayed) + ".";
  const std::string mark = s_.files.Join(s_.files.Join(s_.folder, lastId_), kPartlyRemovedMark);
  try {
    if (s_.files.Exists(mark)) s_.files.RemoveTree(mark);
    const auto writer = s_.files.CreateFile(mark, true);
    writer->Write(note.data(), note.size());
    writer->Finish();
    s_.files.Flush(mark);
  } catch (const std::exception& e) {
    throw PlatformError("Kept item " + lastId_ +
                        " could not be marked as partly removed: " + Sentence(e.what()));
  }
}

void Keeper::Unkeep() {
  if (lastId_.empty()) return;
  const std::string id = lastId_;
  lastId_.clear();
  lastKept_.reset();
  try {
    s_.files.RemoveTree(s_.files.Join(s_.folder, id));
  } catch (const std::exception& e) {
    throw PlatformError("Kept item " + id + " is still on the drive but its copy could not be " +
                        "deleted: " + Sentence(e.what()));
  }
}

}  // namespace dw::keep
