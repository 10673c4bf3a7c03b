// Keeping, listing, restoring and forgetting with the real terminal scanner on a plain folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/linux/scratch_folder.h"

namespace {

using dw::testing::Exists;
using dw::testing::MakeFolder;
using dw::testing::ReadFile;
using dw::testing::WriteFile;
using ::testing::HasSubstr;

struct Outcome {
  int status;
  std::string out, err;
};

class KeptItemsCliTest : public ::testing::Test {
 protected:
  Outcome Run(const std::string& args, const std::string& environment = "") {
    const std::string command = environment + " XDG_DATA_HOME='" + (scratch / "data") +
                                "' '" DW_CLI_PROGRAM "' " + args + " </dev/null >'" +
                                (scratch / "out") + "' 2>'" + (scratch / "err") + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(scratch / "out"),
            ReadFile(scratch / "err")};
  }

  dw::testing::ScratchFolder scratch;
  std::string root = scratch / "stick";
};

TEST_F(KeptItemsCliTest, KeepListRestoreAndForget) {
  MakeFolder(root);
  MakeFolder(root + "/Recycler");
  WriteFile(root + "/Recycler/worm.exe", "MZ worm");
  WriteFile(root + "/autorun.inf", "[autorun]\r\nopen=Recycler\\worm.exe\r\n");
  WriteFile(root + "/song.mp3", "music");

  Outcome scan = Run("--assume-yes '" + root + "'");
  EXPECT_EQ(scan.status, 1) << scan.err;
  EXPECT_FALSE(Exists(root + "/Recycler"));
  EXPECT_FALSE(Exists(root + "/autorun.inf"));
  EXPECT_TRUE(Exists(root + "/song.mp3"));

  Outcome list = Run("--kept");
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_THAT(list.out, HasSubstr("ID\tKEPT\tDRIVE\tPATH\tSIZE\n"));
  // Newest first: the named file was kept after the folder.
  EXPECT_THAT(list.out, HasSubstr("2\t"));
  EXPECT_THAT(list.out, HasSubstr("\t" + root + "/autorun.inf\t35 bytes\n"));
  EXPECT_THAT(list.out, HasSubstr("\t" + root + "/Recycler\t7 bytes\n"));

  Outcome restore = Run("--restore 1");
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(ReadFile(root + "/Recycler/worm.exe"), "MZ worm");

  // Its name is taken now: only a chosen folder will do, and the refusal says which name.
  Outcome again = Run("--restore 1");
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err, "drivewarden-scan: " + root +
                           "/Recycler cannot go back to its place: the name " + root +
                           "/Recycler is taken there. Give a folder with --to FOLDER.\n");
  MakeFolder(scratch / "rescued");
  Outcome into = Run("--restore 1 --to '" + (scratch / "rescued") + "'");
  EXPECT_EQ(into.status, 0) << into.err;
  EXPECT_EQ(ReadFile(scratch / "rescued/Recycler/worm.exe"), "MZ worm");

  // With its drive gone, the refusal says so.
  std::filesystem::rename(root, scratch / "elsewhere");
  Outcome absent = Run("--restore 2");
  EXPECT_EQ(absent.status, 2);
  EXPECT_EQ(absent.err, "drivewarden-scan: " + root +
                            "/autorun.inf cannot go back to its place: the drive " + root +
                            " is not present. Give a folder with --to FOLDER.\n");
  std::filesystem::rename(scratch / "elsewhere", root);

  EXPECT_EQ(Run("--forget 1").status, 0);
  Outcome gone = Run("--restore 1");
  EXPECT_EQ(gone.status, 2);
  EXPECT_THAT(gone.err, HasSubstr("No kept item has the id 1."));
  list = Run("--kept");
  EXPECT_THAT(list.out, ::testing::Not(HasSubstr("Recycler")));
  EXPECT_EQ(Run("--forget 2").status, 0);
  EXPECT_EQ(Run("--kept").out, "No items are kept.\n");
  EXPECT_EQ(Run("--kept --to x").status, 2);
}

// Kept times show in the user's local time, in the locale's date and time form; sizes as the
// window shows them.
TEST_F(KeptItemsCliTest, KeptTimesAreLocalAndSizesInTheWindowsForm) {
  MakeFolder(root);
  WriteFile(root + "/autorun.inf", std::string(1500, ';'));
  ASSERT_EQ(Run("--assume-yes '" + root + "'").status, 1);
  const Outcome utc = Run("--kept", "LC_ALL=C TZ=UTC0");
  const Outcome india = Run("--kept", "LC_ALL=C TZ=IST-5:30");
  EXPECT_THAT(utc.out, ::testing::ContainsRegex("\n1\t[0-9]{2}/[0-9]{2}/[0-9]{2} "
                                                "[0-9]{2}:[0-9]{2}:[0-9]{2}\t"));
  EXPECT_THAT(utc.out, HasSubstr("/autorun.inf\t1.5 KB (1500 bytes)\n"));
  EXPECT_THAT(utc.out, ::testing::Not(HasSubstr("UTC")));
  // Half an hour apart at least in the minutes, whatever the hour.
  const auto minutes = [](const std::string& out) { return out.substr(out.find("\n1\t") + 15, 2); };
  EXPECT_NE(minutes(utc.out), minutes(india.out)) << utc.out << india.out;
}

// A kept name that holds control characters is listed escaped, never raw.
TEST_F(KeptItemsCliTest, NamesAreListedEscaped) {
  MakeFolder(root);
  const std::string name = "evil\x1b[2J\r.exe";
  WriteFile(root + "/" + name, "worm");
  if (!dw::testing::SetDosAttrib(root + "/" + name, "0x26")) {
    GTEST_SKIP() << "the build folder's file system keeps no user xattrs";
  }
  EXPECT_EQ(Run("--assume-yes '" + root + "'").status, 1);
  EXPECT_FALSE(Exists(root + "/" + name));
  const Outcome list = Run("--kept");
  EXPECT_THAT(list.out, HasSubstr("evil\\e[2J\\r.exe\t4 bytes\n"));
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(Run("--restore 1").status, 0);
  EXPECT_TRUE(Exists(root + "/" + name));
}

}  // namespace
