#pragma once

#include <functional>
#include <string>

#include "platform/long_work.h"
#include "platform/opened_root.h"

namespace dw::scan {

// What a kept entry was on the drive: the lists say it, and restoring a worm's own part asks
// first, as it lets the worm start again.
enum class KeptKind {
  kRuled,         // removed by the rules for autorun files, worm folders and named files
  kWormShortcut,  // a shortcut that started a worm
  kWormPayload,   // the program such a shortcut started, or the hidden folder holding it
  // What the computer check removed from the computer itself.
  kStartupEntry,     // a value of a start-up key, a Startup shortcut, a task definition
  kComputerProgram,  // a worm's program that was running
  kComputerFile,     // a worm's script or other file
};

// Runs after the user said Yes and before the entry's attributes are cleared: keeps a copy of
// the entry so that a removal confirmed by mistake can be undone. Throws PlatformError with a
// plain reason when no copy could be made; the entry is then left on the drive.
class KeepBeforeRemoval {
 public:
  virtual ~KeepBeforeRemoval() = default;
  // `drivePath` is the entry as the question showed it (for example "E:\Recycler"), `root` the
  // drive root ("E:"), `name` the entry's own name in the opened root.
  // `progress`, when given, hears how far the copy is and may cancel it: a cancelled Keep leaves
  // nothing in the store and throws platform::WorkCancelled.
  virtual void Keep(platform::OpenedRoot& opened, const std::string& root, const std::string& name,
                    const std::string& drivePath, bool isFolder, KeptKind kind,
                    platform::WorkProgress* progress = nullptr) = 0;

  // Removes the last kept entry from the drive as far as its copy holds it: what appeared in it
  // since, or changed, stays, and so do the folders holding that. `beforeEach` as for
  // OpenedRoot::RemoveFolderTreeWithCheck. Throws PlatformError naming what stayed when anything
  // did; RemovalFailed then settles the store's record.
  virtual void RemoveKept(platform::OpenedRoot& opened, const std::string& name,
                          const std::function<void()>& beforeEach) = 0;

  // The store lists only what left the drive. After the last kept entry's removal failed, its
  // copy is forgotten when everything it holds is still on the drive, unchanged (`opened` may
  // tell; a drive that is gone tells nothing and leaves the copy, as part of the entry may have
  // gone), and marked "partly removed", with a note of what stayed, when anything of it went.
  // Entries are told apart by identity, never counted. Throws PlatformError when the store cannot
  // be changed.
  virtual void RemovalFailed(platform::OpenedRoot& opened, const std::string& name) = 0;
  // The last kept entry was never touched after all (its removal did not begin): its copy is
  // forgotten. Throws PlatformError when it cannot be deleted.
  virtual void Unkeep() = 0;
  // The store's id of the entry the last successful Keep made; empty where ids are not known.
  virtual std::string LastKeptId() const { return {}; }
};

}  // namespace dw::scan
