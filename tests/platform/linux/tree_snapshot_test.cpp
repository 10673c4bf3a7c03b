// The tree snapshot the before-and-after tests rely on: each kind of change is seen and named
// by path, and links are recorded, never followed.
#include "platform/linux/tree_snapshot.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/linux/scratch_folder.h"

namespace dw::testing {
namespace {

using ::testing::HasSubstr;

class TreeSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KeepsDosAttrib(scratch.Path())) GTEST_SKIP() << "the build folder keeps no user xattrs";
    WriteFile(scratch / "outside", "outside");
  }

  // A root with a file, a folder with a file in it, and a link out of the root.
  std::string Plant(const std::string& name) {
    const std::string root = scratch / name;
    MakeFolder(root);
    WriteFile(root + "/file", "abc");
    MakeFolder(root + "/folder");
    WriteFile(root + "/folder/inner", "inner");
    MakeLink(scratch / "outside", root + "/link");
    // Modes the cases name, whatever the umask.
    ::chmod((root + "/file").c_str(), 0644);
    ::chmod((root + "/folder/inner").c_str(), 0644);
    return root;
  }

  ScratchFolder scratch;
};

void AddNanosecond(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
  times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST_F(TreeSnapshotTest, EachChangeIsSeenAndNamedByPath) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    std::string expected;  // in the report
  } cases[] = {
      {"mode", [](const std::string& r) { ::chmod((r + "/file").c_str(), 0600); },
       "'/file': mode 0644 -> 0600\n"},
      {"one nanosecond", [](const std::string& r) { AddNanosecond(r + "/folder/inner"); },
       "'/folder/inner': mtime "},
      {"an attribute besides DOSATTRIB",
       [](const std::string& r) { ::setxattr((r + "/folder").c_str(), "user.other", "v", 1, 0); },
       "'/folder': xattr user.other (none) -> v\n"},
      {"content of the same size", [](const std::string& r) { WriteFile(r + "/file", "abd"); },
       "'/file': content differs"},
      {"link target",
       [](const std::string& r) {
         ::unlink((r + "/link").c_str());
         MakeLink("elsewhere", r + "/link");
       },
       "/outside -> elsewhere\n"},
      {"removed", [](const std::string& r) { ::unlink((r + "/folder/inner").c_str()); },
       "'/folder/inner': missing, expected file 0644 size 5"},
      {"added", [](const std::string& r) { WriteFile(r + "/new\x01", ""); },
       "'/new\\x01': unexpected file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = Plant("root" + std::to_string(n++));
    const TreeSnapshot before = SnapshotTree(root);
    c.change(root);
    const std::string report = Differences(before, SnapshotTree(root));
    EXPECT_THAT(report, HasSubstr(c.expected));
    // Nothing else but, where an entry was made or removed, the time of its folder.
    EXPECT_LE(std::count(report.begin(), report.end(), '\n'), 2) << report;
  }
}

TEST_F(TreeSnapshotTest, ALinkIsRecordedNotFollowedAndAMissingRootIsEmpty) {
  const std::string root = Plant("root");
  const TreeSnapshot before = SnapshotTree(root);
  EXPECT_EQ(before.at("/link").kind, EntryState::Kind::kLink);
  EXPECT_EQ(before.at("/link").linkTarget, scratch / "outside");
  WriteFile(scratch / "outside", "changed outside, longer");
  ::chmod((scratch / "outside").c_str(), 0600);
  EXPECT_EQ(Differences(before, SnapshotTree(root)), "");
  EXPECT_TRUE(SnapshotTree(scratch / "absent").empty());
}

}  // namespace
}  // namespace dw::testing
