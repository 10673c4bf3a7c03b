/*
 * Gives each test its own NTFS volume, lays a stick's entries on it and runs the scanner over its
 * root, which SetUp fills in before Plant and Run use it.
 */
#include "app/cli/ntfs_cli_fixture.h"

#include <filesystem>

namespace dw::testing {

void NtfsCliTest::SetUp() {
  if (const std::string why = NtfsMount::SkipReason(); !why.empty()) GTEST_SKIP() << why;
  mount = std::make_unique<NtfsMount>();
  // Skipping returns here with root still empty, and the test body does not run.
  if (!mount->Mounted()) GTEST_SKIP() << mount->Error();
  root = mount->Root();
}

void NtfsCliTest::Plant(const fakes::WormStick& stick) {
  for (const auto& item : std::filesystem::directory_iterator(root)) {
    std::filesystem::remove_all(item.path());
  }
  for (const auto& entry : stick.entries) {
    const std::string path = root + "/" + entry.path;
    if (entry.isFolder) {
      MakeFolder(path);
    } else {
      WriteFile(path, entry.bytes);
    }
  }
  // Writing into a folder may touch its word.
  for (const auto& entry : stick.entries) {
    // 0x10 marks a directory: a folder listed with 0x06 gets 0x16, a file keeps 0x06.
    SetNtfsAttributes(root + "/" + entry.path, entry.attributes | (entry.isFolder ? 0x10 : 0));
  }
}

CliRun NtfsCliTest::Run(const std::string& options, const std::string& input) {
  return RunCli(home.Path(), options + " '" + root + "'", input);
}

}  // namespace dw::testing
