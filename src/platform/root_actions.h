#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/tree_item.h"

namespace dw::platform {

class OpenedRoot;

// Why a write to a held root was refused: the drive it was opened on is gone, or another one
// now sits where it was.
inline constexpr const char* kDriveReplaced =
    "The drive was removed or replaced since the scan began.";

// Acting on one entry of a held root by its own name: its attributes, its removal, its name, or
// holding it as a root of its own. Each change is checked against the root's volume first
// (OpenedRoot::SameVolume) and refused with kDriveReplaced when it is gone or another one. Every
// failure throws PlatformError.
class RootActions {
 public:
  virtual ~RootActions() = default;

  virtual void SetAttributes(const std::string& name, std::uint32_t attributes) = 0;

  // Forced removals of a root entry. A folder goes with all it holds; links are removed as
  // themselves, no other mount is entered, and the number of open handles stays bounded however
  // deep the tree is.
  virtual void RemoveFile(const std::string& name) = 0;
  virtual void RemoveFolderTree(const std::string& name) = 0;
  // As above, calling `beforeEach` before each entry inside the tree is deleted (a backend may
  // call it less often, but at least once before it begins). What `beforeEach` throws stops the
  // removal there: what is gone stays gone, the rest stays on the drive.
  virtual void RemoveFolderTreeWithCheck(const std::string& name,
                                         const std::function<void()>& beforeEach) {
    beforeEach();
    RemoveFolderTree(name);
  }

  // Removes from the root entry `name` only what a copy holds (`kept`, as SameKeptEntry matches
  // it): each file and link still unchanged, then each kept folder that became empty, the entry
  // itself last. Anything else stays, and so does every folder on its way. `beforeEach` as
  // above. Returns the relative paths of what stayed because the copy does not hold it (a
  // folder that is not the kept one is named alone, not what it holds); empty when the entry
  // is gone.
  virtual std::vector<std::string> RemoveKeptEntries(const std::string& /*name*/,
                                                     const KeptIdentities& /*kept*/,
                                                     const std::function<void()>& /*beforeEach*/) {
    throw PlatformError("This drive cannot tell its entries apart, so nothing was removed.");
  }

  // Gives a root entry a new name in the root; never replaces an entry that already has the new
  // name (in any letter case the drive tells apart).
  virtual void Rename(const std::string& /*name*/, const std::string& /*newName*/) {
    throw PlatformError("Entries cannot be renamed on this drive.");
  }

  // The root folder `name` held as a root of its own, so that what it holds is reached by its
  // own name as the root's entries are: opened through this root without following a link or
  // entering another mount, and answering SameVolume, Release and Retake for the same volume as
  // this root. HostLocation names entries inside it by their real place.
  virtual std::unique_ptr<OpenedRoot> OpenFolder(const std::string& /*name*/) {
    throw PlatformError("Folders cannot be opened on this drive.");
  }
};

}  // namespace dw::platform
