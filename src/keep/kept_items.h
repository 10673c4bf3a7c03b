#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/long_work.h"
#include "scan/keep_before_removal.h"

namespace dw::keep {

// One entry of the user's store of kept items, as the lists show it.
struct KeptItem {
  std::string id;                       // the store folder's name; what --restore and --forget take
  std::int64_t keptTime;                // seconds since the Unix epoch
  std::string drive;                    // the drive root it came from, for example "E:"
  std::string label;                    // the drive's label at the time
  std::optional<std::uint32_t> serial;  // the drive's volume serial number, when it had one
  std::string volumeId;   // the file system's own identity (UUID or serial); empty when unknown
  std::string location;   // where the drive really was, for example "/media/ann/KINGSTON"
  std::string drivePath;  // the entry as the question showed it, for example "E:\Recycler"
  bool isFolder = false;
  std::uint32_t attributes = 0;  // the attribute word before removal
  std::int64_t size = 0;         // bytes of all files it holds
  scan::KeptKind kind = scan::KeptKind::kRuled;
  bool partlyRemoved = false;  // some of it is still on the drive
  std::string leftNote;        // when partly removed: what stayed on the drive
  bool restored = false;       // it was put back at least once
};

// Whether the drive was a mounted folder rather than a lettered drive: its place is a path from
// the file system's root ("/media/ann/KINGSTON"), and its letter was this program's own name for
// it, known to no one else.
inline bool KeptOnMountedFolder(const KeptItem& item) {
  return !item.location.empty() && item.location.front() == '/';
}

// The drive as people know it: "KINGSTON (E:)" on Windows; its label and mount folder,
// "KINGSTON (/media/ann/KINGSTON)", where drives are mounted folders; the place alone without a
// label.
inline std::string KeptDriveName(const KeptItem& item) {
  const std::string place = KeptOnMountedFolder(item) ? item.location : item.drive;
  if (item.label.empty()) return place;
  return item.label + " (" + place + ")";
}

// The entry as people find it: its path on the mounted drive where drives are mounted folders
// ("/media/ann/KINGSTON/Report.docx.lnk", also for an entry an older version recorded by its
// letter), else as the question showed it ("E:\Recycler").
inline std::string KeptEntryText(const KeptItem& item) {
  const std::string& path = item.drivePath;
  const bool letterPath =
      path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (!KeptOnMountedFolder(item) || !letterPath) return path;
  std::string below = path.substr(3);
  for (char& c : below) {
    if (c == '\\') c = '/';
  }
  std::string folder = item.location;
  if (folder.back() != '/') folder += '/';
  return folder + below;
}

// The entry's path as the lists show it, marked when some of it is still on the drive and
// when it was restored.
inline std::string KeptPathText(const KeptItem& item) {
  std::string text = KeptEntryText(item);
  if (item.partlyRemoved) text += " (partly removed)";
  if (item.restored) text += " (restored)";
  return text;
}

// What the entry was, as the lists say it.
inline std::string KeptKindText(scan::KeptKind kind) {
  switch (kind) {
    case scan::KeptKind::kWormShortcut:
      return "A worm's shortcut";
    case scan::KeptKind::kWormPayload:
      return "A worm's program";
    case scan::KeptKind::kStartupEntry:
      return "A start-up entry";
    case scan::KeptKind::kComputerProgram:
      return "A program on this computer";
    case scan::KeptKind::kComputerFile:
      return "A file on this computer";
    case scan::KeptKind::kRuled:
      break;
  }
  return "Removed by the rules";
}

// Putting a worm's own part back lets it start again, so a restore asks first (No the default);
// nothing to ask for anything else.
inline std::optional<std::string> WormRestoreQuestion(const KeptItem& item) {
  if (item.kind == scan::KeptKind::kRuled) return std::nullopt;
  if (item.kind == scan::KeptKind::kStartupEntry || item.kind == scan::KeptKind::kComputerProgram ||
      item.kind == scan::KeptKind::kComputerFile) {
    return item.drivePath +
           " was removed as the worm's; restoring it lets the worm start again on this "
           "computer. Restore it anyway?";
  }
  const char* what = item.kind == scan::KeptKind::kWormShortcut ? "shortcut" : "program";
  return KeptEntryText(item) + " was removed as a worm's " + what +
         "; restoring it lets the worm start again from this drive. Restore it anyway?";
}

// Restoring to the original place is refused, with nothing written, when the drive is absent
// (or another stick, or the host's own disk under a bare mount folder, now stands in its place:
// the file system's recorded identity tells) or when its name is taken there; a folder the user
// chooses is then the way back.
enum class RestoreOutcome {
  kRestored,     // back in its original place
  kDriveAbsent,  // its drive is not present
  kNameTaken,    // an entry of the same name is in its place
};

// The volume's own identity as a refusal names it, " with serial 5566-7788" (or its file
// system's identity where it has no serial): another stick may have its label. Empty when the
// keep recorded neither.
inline std::string KeptVolumeText(const KeptItem& item) {
  if (item.serial) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = " with serial ";
    for (int shift = 28; shift >= 0; shift -= 4) {
      text += kDigits[(*item.serial >> shift) & 15];
      if (shift == 16) text += '-';
    }
    return text;
  }
  return item.volumeId.empty() ? std::string() : " with file system " + item.volumeId;
}

// Why the entry cannot go back to its own place, naming the taken name or the absent drive.
inline std::string RestoreRefusedText(const KeptItem& item, RestoreOutcome outcome) {
  if (outcome == RestoreOutcome::kNameTaken) {
    return KeptEntryText(item) + " cannot go back to its place: the name " + KeptEntryText(item) +
           " is taken there.";
  }
  return KeptEntryText(item) + " cannot go back to its place: the drive " + KeptDriveName(item) +
         KeptVolumeText(item) + " is not present.";
}

// The store of kept items: listing, restoring and forgetting. Every failure throws
// platform::PlatformError with a plain message; a failed restore leaves nothing half-written.
class KeptItems {
 public:
  virtual ~KeptItems() = default;
  // Newest first.
  virtual std::vector<KeptItem> List() = 0;
  // Back to the original place when `folder` is empty, otherwise into that folder (under the
  // entry's own name). The bytes are checked against the recorded hashes. `progress`, when
  // given, hears the bytes checked and then those written, and may cancel: a cancelled restore
  // leaves nothing half-written and throws platform::WorkCancelled.
  virtual RestoreOutcome Restore(const std::string& id, const std::optional<std::string>& folder,
                                 platform::WorkProgress* progress = nullptr) = 0;
  // Whether a restore to the entry's original place would be refused now because its drive is
  // not present (or another volume stands in its place), told without reading the copy: the
  // windows say so before they ask anything else. False where the store cannot know beforehand.
  virtual bool DriveAbsent(const KeptItem& item) {
    (void)item;
    return false;
  }
  // What the last successful restore must tell besides its success: the names it changed for
  // ones the folder it went into takes. Empty when it kept every name.
  virtual std::string RestoreNote() const { return {}; }
  // Deletes the kept entry for good. A cancel is heard only before the deletion begins.
  virtual void Forget(const std::string& id, platform::WorkProgress* progress = nullptr) = 0;
};

}  // namespace dw::keep
