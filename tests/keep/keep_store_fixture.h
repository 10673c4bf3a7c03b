#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keep/folder_root.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scratch_folder.h"

namespace dw::keep {

class FakePlaces : public platform::DrivePlaces {
 public:
  std::map<std::string, platform::DrivePlace> places;
  std::optional<platform::DrivePlace> Find(const std::string& root) override {
    const auto it = places.find(root);
    if (it == places.end()) return std::nullopt;
    return it->second;
  }
};

// A real folder for the drive, a store on the build tree's disk, the platform's own hashing.
class KeepStoreTest : public ::testing::Test {
 public:
  KeepStoreTest() {
    dw::testing::MakeFolder(drive);
    places.places["E:"] = {drive, "KINGSTON", std::nullopt};
  }

  StoreServices Services() {
    return {files, sha, places, store, [this] { return ++clock; }};
  }

  // Keeps the entry and removes it, as the scan does after a Yes; returns the new id.
  std::string KeepAndRemove(const std::string& name, bool isFolder) {
    Keeper keeper(Services());
    keeper.Keep(root, "E:", name, "E:\\" + name, isFolder, scan::KeptKind::kRuled);
    if (isFolder) {
      root.RemoveFolderTree(name);
    } else {
      root.RemoveFile(name);
    }
    return keeper.LastId();
  }

  std::vector<std::string> StoreNames() {
    return files.IsFolder(store) ? files.List(store) : std::vector<std::string>{};
  }

  // A tree with nested folders, an empty file, a link, a name that is not UTF-8 and a larger
  // file that spans several read pieces.
  void PlantRecycler() {
    const std::string r = drive + "/Recycler";
    dw::testing::MakeFolder(r);
    dw::testing::MakeFolder(r + "/S-1-5-21");
    dw::testing::MakeFolder(r + "/S-1-5-21/empty");
    dw::testing::WriteBytes(r + "/S-1-5-21/Desktop.ini", "[.ShellClassInfo]\r\n");
    dw::testing::WriteBytes(r + "/worm.exe",
                            std::string("MZ\x90\0\3\0", 6) + std::string(200000, 'A'));
    dw::testing::WriteBytes(r + "/zero", "");
    dw::testing::WriteBytes(r + "/caf\xe9.txt", "latin-1 name");
    dw::testing::MakeLink("../../etc/passwd", r + "/link");
  }

  dw::testing::ScratchFolder scratch;
  std::string drive = scratch / "drive";
  std::string store = scratch / "store/Kept";
  dw::testing::FolderRoot root{drive};
  platform::linux_backend::LinuxHostFiles files;
  platform::linux_backend::LinuxSha256 sha;
  FakePlaces places;
  std::int64_t clock = 1700000000;
};

}  // namespace dw::keep
