#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace dw::fakes {

// What a root entry of a test stick is, and so what a scan answering Yes to everything must
// leave of it.
enum class StickRole {
  kWorm,    // a worm's shortcut or payload: gone, and restorable from the kept items
  kOwners,  // the owner's: still there with every byte, hidden and system cleared at the root
  // Never offered: what Windows, macOS or a Linux desktop made, a folder its owner hid, the
  // owner's own shortcuts. Untouched, attributes and all.
  kLeftAlone,
  // A worm's file inside a root folder that stays because it also holds what is not known to be
  // the worm's: it goes on its own, restorable; its folder is the owner's.
  kWormInside,
};

// One file or folder of a test stick.
struct StickEntry {
  std::string path;  // below the root, parts separated by "/"; folders come before their content
  bool isFolder = false;
  std::uint32_t attributes = 0;  // read-only 1, hidden 2, system 4, archive 32; no folder bit
  std::string bytes;             // a file's content
  // The role of the root entry it lies in; kWormInside marks the one file that goes from it.
  StickRole role = StickRole::kOwners;
};

// A stick as a worm family leaves it (or a clean one), with what the scan must make of it.
struct WormStick {
  std::string name;    // "vbs", "gamarue", "plugx", "raspberry-robin", "tangerine-turkey",
                       // "clones", "clean"
  std::string family;  // for messages: "VBS shortcut worm"
  std::vector<StickEntry> entries;
  // A blank-named root folder and the readable name a Yes gives it; empty when there is none.
  std::string blankFolder, newName;

  // The root entries of one role, in the order they were planted.
  std::vector<std::string> RootNames(StickRole role) const;
  // The worm's files that go on their own from folders that stay, as paths below the root.
  std::vector<std::string> WormInside() const;
  // The root name an entry has after a scan answering Yes to everything.
  std::string NameAfterYes(const std::string& rootName) const;
};

// Every family of shortcut worm the scan knows, each on a stick of its own together with what
// systems and owners leave on sticks (which must never be offered), then a clean stick holding
// only that, with the owner's own shortcuts of every harmless kind.
std::vector<WormStick> WormSticks();

// The stick of one name from WormSticks(); throws std::invalid_argument for an unknown name.
WormStick WormStickNamed(const std::string& name);

// The root name of an entry path ("Photos/beach.jpg" gives "Photos").
std::string RootPart(const std::string& path);

// One entry of a stick's tree as the tests compare it: its kind, its attribute word (as the
// drive keeps it, folder bit and all, or 0 where it keeps none) and a file's bytes.
struct TreeNode {
  bool isFolder = false;
  std::uint32_t attributes = 0;
  std::string bytes;
  bool operator==(const TreeNode&) const = default;
};
// Every entry below a root, by path with parts separated by "/".
using StickTree = std::map<std::string, TreeNode>;

inline std::ostream& operator<<(std::ostream& out, const TreeNode& node) {
  return out << (node.isFolder ? "folder" : "file") << " 0x" << std::hex << node.attributes
             << std::dec << " " << node.bytes.size() << " bytes";
}

// The tree a stick is planted as (attribute words without the folder bit).
StickTree PlantedTree(const WormStick& stick);
// What a scan answering Yes to everything leaves of `before`, the stick as a drive holds it: no
// worm entry, the owner's root entries without hidden and system (a blank-named one under its
// new name), everything else as it was.
StickTree TreeAfterYes(const StickTree& before, const WormStick& stick);
// The part of a tree at one root entry, without attributes, as a restore brings it back.
StickTree ContentAt(const StickTree& tree, const std::string& rootName);

}  // namespace dw::fakes
