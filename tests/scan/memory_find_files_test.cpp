// The in-memory file system keeps to the find-by-name contract the real backends keep, held
// open or reached by its path, on a root that keeps letter case as a Linux stick does.
#include <gtest/gtest.h>

#include "fakes/memory_file_system.h"
#include "platform/find_files_contract.h"
#include "platform/path_opened_root.h"

namespace dw::fakes {
namespace {

using dw::testing::PlantedEntry;

class MemoryFindFilesTest : public ::testing::Test {
 protected:
  MemoryFindFilesTest() { fs.caseSensitive = true; }

  void Plant(const std::vector<PlantedEntry>& entries) {
    if (fs.Exists("E:")) fs.RemoveDrive("E:");
    fs.AddDrive("E:");
    for (const PlantedEntry& e : entries) {
      if (e.folder) {
        fs.AddFolder("E:\\" + e.name);
      } else {
        fs.AddFile("E:\\" + e.name);
      }
    }
  }

  MemoryFileSystem fs;
};

TEST_F(MemoryFindFilesTest, HeldOpen) {
  dw::testing::CheckFindFilesContract([&](const std::vector<PlantedEntry>& entries) {
    Plant(entries);
    return fs.OpenRoot("E:");
  });
}

TEST_F(MemoryFindFilesTest, ReachedByPath) {
  dw::testing::CheckFindFilesContract(
      [&](const std::vector<PlantedEntry>& entries) -> std::unique_ptr<platform::OpenedRoot> {
        Plant(entries);
        return std::make_unique<platform::PathOpenedRoot>(fs, "E:");
      });
}

}  // namespace
}  // namespace dw::fakes
