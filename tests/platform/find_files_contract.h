#pragma once

// One behaviour for finding a root file by name in any case, whatever the backend and whether
// the root is held open or reached by its path: every file (never a folder) whose name equals
// the wanted one with letter case ignored, each spelling a case-sensitive drive holds, in the
// order the root's listing gives them. Each backend's tests run these cases on roots of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/opened_root.h"

namespace dw::testing {

struct PlantedEntry {
  std::string name;
  bool folder = false;
};

struct FindFilesCase {
  const char* what;
  std::vector<PlantedEntry> entries;
  std::string wanted;
  std::vector<std::string> found;  // in any order here; the listing gives the order
};

inline const std::vector<FindFilesCase>& FindFilesCases() {
  static const std::vector<FindFilesCase> cases = {
      {"one spelling", {{"AUTORUN.INF"}}, "Autorun.inf", {"AUTORUN.INF"}},
      {"exact spelling", {{"System.exe"}}, "System.exe", {"System.exe"}},
      {"two spellings", {{"Recycler"}, {"RECYCLER"}}, "Recycler", {"Recycler", "RECYCLER"}},
      {"two spellings, neither exact",
       {{"RECYCLER"}, {"recycler"}},
       "Recycler",
       {"RECYCLER", "recycler"}},
      {"three spellings",
       {{"AUTORUN.INF"}, {"autorun.inf"}, {"AutoRun.Inf"}},
       "Autorun.inf",
       {"AUTORUN.INF", "autorun.inf", "AutoRun.Inf"}},
      {"a folder is not a file",
       {{"Purger.exe", true}, {"PURGER.EXE"}},
       "Purger.exe",
       {"PURGER.EXE"}},
      {"only a folder", {{"purger.exe", true}}, "Purger.exe", {}},
      {"near names",
       {{"Purger.exe.lnk"}, {"Purger.ex"}, {"xPurger.exe"}, {"Purger"}},
       "Purger.exe",
       {}},
      {"empty root", {}, "Autorun.inf", {}},
  };
  return cases;
}

// Plants the entries, in their order, in a fresh root and opens it.
using RootMaker =
    std::function<std::unique_ptr<platform::OpenedRoot>(const std::vector<PlantedEntry>&)>;

inline void CheckFindFilesContract(const RootMaker& make) {
  for (const FindFilesCase& c : FindFilesCases()) {
    SCOPED_TRACE(c.what);
    const auto root = make(c.entries);
    ASSERT_NE(root, nullptr);
    const std::vector<std::string> found = root->FindFiles(c.wanted);
    EXPECT_THAT(found, ::testing::UnorderedElementsAreArray(c.found));
    std::vector<std::string> listed;
    for (const platform::FolderEntry& entry : root->ListFiles()) {
      if (std::find(c.found.begin(), c.found.end(), entry.name) != c.found.end()) {
        listed.push_back(entry.name);
      }
    }
    EXPECT_EQ(found, listed) << "not in the listing's order";
  }
}

}  // namespace dw::testing
