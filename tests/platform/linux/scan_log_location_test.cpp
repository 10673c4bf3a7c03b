#include "platform/linux/scan_log_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/linux/scratch_folder.h"
#include "platform/linux/unprivileged_child.h"

namespace dw::platform::linux_backend {
namespace {

using dw::testing::Exists;
using dw::testing::InChildProcess;
using dw::testing::ReadFile;
using dw::testing::ScratchFolder;
using dw::testing::WriteFile;

constexpr const char* kUnder = "/Quillane/Corvantis Drive Warden Kit/scan.log";

// The history's place for a program in `folder`, asked in a child whose data home is `data`.
std::string PlaceFor(const std::string& folder, const std::string& data) {
  return InChildProcess({{"XDG_DATA_HOME", data}}, [&] { return ScanLogPath(folder); });
}

// Each place a program may run from, as the user the tests run as (root in the usual run).
TEST(ScanLogLocationTest, OnlyAPortableCopyKeepsItsHistoryBesideIt) {
  ScratchFolder scratch;
  const std::string data = scratch / "data";
  dw::testing::MakeFolder(scratch / "own");
  dw::testing::MakeFolder(scratch / "shared");
  ::chmod((scratch / "shared").c_str(), 0777);
  dw::testing::MakeLink("/usr/bin", scratch / "link-to-usr-bin");
  const bool root = ::geteuid() == 0;
  if (root) dw::testing::HandToUnprivilegedUser(scratch / "shared");

  struct Case {
    std::string folder, place;
  } cases[] = {
      {scratch / "own", scratch / "own/scan.log"},
      {scratch / "own/", scratch / "own/scan.log"},
      {"/usr/bin", data + kUnder},  // installed: root owns it, and may write it
      {"/usr/local/bin", data + kUnder},
      {"/opt", data + kUnder},
      {"/", data + kUnder},
      {scratch / "link-to-usr-bin", data + kUnder},  // judged where it leads
      {scratch / "not-there", data + kUnder},
      {"", data + kUnder},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceFor(c.folder, data), c.place) << c.folder;
  // Someone else's folder, even one anybody may write, is no portable copy of this user's.
  if (root) {
    EXPECT_EQ(PlaceFor(scratch / "shared", data), data + kUnder);
  }
  EXPECT_TRUE(Exists(data + "/Quillane/Corvantis Drive Warden Kit"));
}

// Root starting an installed copy: the history goes to root's own data folder, whatever the
// variables say, and nothing is written beside the program.
TEST(ScanLogLocationTest, RootRunningAnInstalledCopyWritesInItsHome) {
  ScratchFolder home;
  const bool hadOne = Exists("/usr/bin/scan.log");
  EXPECT_EQ(InChildProcess({{"HOME", home.Path()}, {"XDG_DATA_HOME", ""}},
                           [] { return ScanLogPath("/usr/bin"); }),
            home / (".local/share" + std::string(kUnder)));
  EXPECT_EQ(InChildProcess({{"HOME", home.Path()}, {"XDG_DATA_HOME", "relative/ignored"}},
                           [] { return ScanLogPath("/usr/bin"); }),
            home / (".local/share" + std::string(kUnder)));
  if (!hadOne) {
    EXPECT_FALSE(Exists("/usr/bin/scan.log"));
  }
}

// An ordinary user: their own unpacked copy is portable; a copy in a folder root made
// writable for all is not theirs, so the history goes home.
TEST(ScanLogLocationTest, AnOrdinaryUsersOwnCopyIsPortableAndASharedOneIsNot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a second user's folders";
  ScratchFolder scratch(dw::testing::ScratchBaseForAnyUser());
  dw::testing::MakeFolder(scratch / "home");
  dw::testing::MakeFolder(scratch / "mine");
  dw::testing::HandToUnprivilegedUser(scratch.Path());
  dw::testing::MakeFolder(scratch / "roots");  // root's, made writable for all
  ::chmod((scratch / "roots").c_str(), 0777);
  const auto asUser = [&](const std::string& folder) {
    return dw::testing::AsUnprivilegedUser([&] {
      ::setenv("HOME", (scratch / "home").c_str(), 1);
      ::unsetenv("XDG_DATA_HOME");
      return ScanLogPath(folder);
    });
  };
  EXPECT_EQ(asUser(scratch / "mine"), scratch / "mine/scan.log");
  EXPECT_EQ(asUser(scratch / "roots"), scratch / ("home/.local/share" + std::string(kUnder)));
  EXPECT_TRUE(Exists(scratch / "home/.local/share/Quillane/Corvantis Drive Warden Kit"));
}

// A history an older version wrote beside a program that is no longer portable is moved into
// the data folder once, ahead of the lines already there; someone else's is left alone.
TEST(ScanLogLocationTest, AnOlderHistoryBesideTheProgramIsMovedNotLost) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user's";
  ScratchFolder scratch;
  const std::string data = scratch / "data";
  const std::string moved = data + kUnder;
  dw::testing::MakeFolder(scratch / "shared");
  ::chmod((scratch / "shared").c_str(), 0777);
  dw::testing::HandToUnprivilegedUser(scratch / "shared");
  WriteFile(scratch / "shared/scan.log", "old 1\r\nold 2");  // root's own, no final line end
  std::filesystem::create_directories(data + "/Quillane/Corvantis Drive Warden Kit");
  WriteFile(moved, "new 1\r\n");

  EXPECT_EQ(PlaceFor(scratch / "shared", data), moved);
  EXPECT_EQ(ReadFile(moved), "old 1\r\nold 2\r\nnew 1\r\n");
  EXPECT_FALSE(Exists(scratch / "shared/scan.log"));
  EXPECT_EQ(PlaceFor(scratch / "shared", data), moved);  // once only
  EXPECT_EQ(ReadFile(moved), "old 1\r\nold 2\r\nnew 1\r\n");

  // Another user's history in that folder is theirs: neither read nor moved.
  WriteFile(scratch / "shared/scan.log", "theirs\r\n");
  dw::testing::HandToUnprivilegedUser(scratch / "shared/scan.log");
  EXPECT_EQ(PlaceFor(scratch / "shared", data), moved);
  EXPECT_EQ(ReadFile(scratch / "shared/scan.log"), "theirs\r\n");
  EXPECT_EQ(ReadFile(moved), "old 1\r\nold 2\r\nnew 1\r\n");

  // A portable copy's history stays where it is, read as before.
  dw::testing::MakeFolder(scratch / "portable");
  WriteFile(scratch / "portable/scan.log", "kept\r\n");
  EXPECT_EQ(PlaceFor(scratch / "portable", data), scratch / "portable/scan.log");
  EXPECT_EQ(ReadFile(scratch / "portable/scan.log"), "kept\r\n");
}

TEST(ScanLogLocationTest, TheApplicationFolderIsTheTestProgramsOwn) {
  EXPECT_EQ(ApplicationFolder(), std::string(DW_TEST_BINARY_DIR));
}

}  // namespace
}  // namespace dw::platform::linux_backend
