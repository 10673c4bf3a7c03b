// Keeping, listing, restoring and forgetting with the real terminal scanner on a plain folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/run_cli.h"
#include "platform/linux/scratch_folder.h"

namespace {

using dw::testing::Exists;
using dw::testing::MakeFolder;
using dw::testing::ReadFile;
using dw::testing::WriteFile;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first tab-separated field of each listing line after the heading.
std::vector<std::string> Ids(const std::string& listing) {
  std::vector<std::string> ids;
  const std::vector<std::string> lines = Lines(listing);
  for (std::size_t i = 1; i < lines.size(); ++i)
    ids.push_back(lines[i].substr(0, lines[i].find('\t')));
  return ids;
}

using Outcome = dw::testing::CliRun;

class KeptItemsCliTest : public ::testing::Test {
 protected:
  Outcome Run(const std::string& args, const std::string& environment = "") {
    return dw::testing::RunCli(scratch.Path(), args, "", environment);
  }

  // A fresh stick's autorun.inf kept as id 1 by a scan, recorded as of `kind`.
  void KeepAutorunAs(const std::string& kind) {
    std::filesystem::remove_all(root);
    std::filesystem::remove_all(scratch / "data");
    MakeFolder(root);
    WriteFile(root + "/autorun.inf", "[autorun]\r\nopen=x.exe\r\n");
    ASSERT_EQ(Run("--each --assume-yes '" + root + "'").status, 1);
    // The kind a scan of a worm stick records, written into the manifest.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch / "data")) {
      if (entry.path().filename() != "manifest.json") continue;
      std::string text = ReadFile(entry.path().string());
      const std::string ruled = "\"kind\": \"ruled\"";
      ASSERT_NE(text.find(ruled), std::string::npos) << text;
      text.replace(text.find(ruled), ruled.size(), "\"kind\": \"" + kind + "\"");
      std::filesystem::remove(entry.path());
      WriteFile(entry.path().string(), text);
    }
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

  // Asked one by one and answered Yes: in the list the autorun file, no program, is left as it is.
  Outcome scan = Run("--each --assume-yes '" + root + "'");
  EXPECT_EQ(scan.status, 1) << scan.err;
  EXPECT_FALSE(Exists(root + "/Recycler"));
  EXPECT_FALSE(Exists(root + "/autorun.inf"));
  EXPECT_TRUE(Exists(root + "/song.mp3"));

  Outcome list = Run("--kept");
  EXPECT_EQ(list.status, 0) << list.err;
  // Newest first: the named file was kept after the folder, in the same second, so the
  // higher id goes first.
  const std::vector<std::string> lines = Lines(list.out);
  ASSERT_EQ(lines.size(), 3u) << list.out;
  EXPECT_EQ(lines[0], "ID\tKEPT\tDRIVE\tPATH\tWAS\tSIZE");
  EXPECT_THAT(lines[1], StartsWith("2\t"));
  EXPECT_THAT(lines[1], EndsWith("\t" + root + "/autorun.inf\tRemoved by the rules\t35 bytes"));
  EXPECT_THAT(lines[2], StartsWith("1\t"));
  EXPECT_THAT(lines[2], EndsWith("\t" + root + "/Recycler\tRemoved by the rules\t7 bytes"));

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

// Items kept in the same second keep their order by id, compared as numbers (10 after 9).
// A kept worm shortcut or program asks before it goes back, No the default; anything else
// goes back without a word.
TEST_F(KeptItemsCliTest, RestoringAWormsPartAsksFirst) {
  struct Case {
    const char* kind;   // as the manifest records it, then any options of the restore
    const char* input;  // the answer typed
    bool restored;
    const char* question;  // empty: none asked
  } cases[] = {
      {"wormShortcut", "", false, "was removed as a worm's shortcut;"},
      {"wormShortcut", "n\n", false, "was removed as a worm's shortcut;"},
      {"wormPayload", "y\n", true, "was removed as a worm's program;"},
      {"wormShortcut --assume-yes", "", true, "was removed as a worm's shortcut;"},
      {"ruled", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " answered '" + c.input + "'");
    KeepAutorunAs(std::string(c.kind).substr(0, std::string(c.kind).find(' ')));
    const std::string options = std::string(c.kind).find(' ') == std::string::npos
                                    ? ""
                                    : std::string(c.kind).substr(std::string(c.kind).find(' '));
    const Outcome restore = dw::testing::RunCli(scratch.Path(), "--restore 1" + options, c.input);
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(Exists(root + "/autorun.inf"), c.restored);
    if (std::string(c.question).empty()) {
      EXPECT_THAT(restore.out, ::testing::Not(HasSubstr("Restore it anyway?")));
    } else {
      EXPECT_THAT(restore.out, HasSubstr(root + "/autorun.inf " + c.question +
                                         " restoring it lets the worm start again from this "
                                         "drive. Restore it anyway?"));
    }
    if (!c.restored) {
      EXPECT_THAT(restore.out, HasSubstr("was not restored; it stays kept."));
    }
    EXPECT_EQ(Run("--kept").out.find("No items are kept."), std::string::npos);
  }
}

// With its stick gone, a worm's part is refused before its question is asked: no answer could
// put it back there.
TEST_F(KeptItemsCliTest, AGoneSticksWormPartIsRefusedBeforeItsQuestion) {
  KeepAutorunAs("wormShortcut");
  std::filesystem::rename(root, scratch / "elsewhere");
  const Outcome restore = dw::testing::RunCli(scratch.Path(), "--restore 1", "y\n");
  EXPECT_EQ(restore.status, 2);
  EXPECT_EQ(restore.err, "drivewarden-scan: " + root +
                             "/autorun.inf cannot go back to its place: the drive " + root +
                             " is not present. Give a folder with --to FOLDER.\n");
  EXPECT_THAT(restore.out, ::testing::Not(HasSubstr("Restore it anyway?")));
}

TEST_F(KeptItemsCliTest, NewestFirstAndTheHigherIdFirstWithinOneSecond) {
  const std::string store = scratch / "data/Quillane/Corvantis Drive Warden Kit/Kept";
  const auto keptAt = [&](const std::string& id, long long time) {
    MakeFolder(store + "/" + id);
    WriteFile(store + "/" + id + "/manifest.json",
              "{\"format\":1,\"keptTime\":" + std::to_string(time) +
                  ",\"drive\":\"E:\",\"drivePath\":\"E:\\\\worm" + id + ".exe\",\"name\":\"worm" +
                  id +
                  ".exe\",\"isFolder\":false,\"attributes\":32,\"size\":0,\"items\":[{"
                  "\"kind\":\"file\",\"path\":\"\",\"size\":0,\"sha256\":\"\",\"content\":"
                  "\"000001\"}]}");
  };
  MakeFolder(scratch / "data");
  MakeFolder(scratch / "data/Quillane");
  MakeFolder(scratch / "data/Quillane/Corvantis Drive Warden Kit");
  MakeFolder(store);
  keptAt("9", 1000);
  keptAt("10", 1000);
  keptAt("11", 500);
  keptAt("8", 2000);
  const Outcome list = Run("--kept");
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(Ids(list.out), (std::vector<std::string>{"8", "10", "9", "11"})) << list.out;
}

// How the command line is read: after "--" a word is a root, whatever it looks like; the kept
// items' options refuse each other, a missing value and an empty folder.
TEST_F(KeptItemsCliTest, TheCommandLineTable) {
  MakeFolder(scratch / "--kept");
  WriteFile(scratch / "--kept/song.mp3", "music");
  struct Case {
    const char* args;
    int status;
    std::string err;  // a part of what the error stream says; "" for nothing at all
  } cases[] = {
      {"-- --kept", 0, ""},
      {"--kept --forget 1", 2, "only one of --kept, --restore and --forget can be given"},
      {"--restore 1 --forget 1", 2, "only one of --kept, --restore and --forget can be given"},
      {"--restore", 2, "--restore needs an ID from --kept"},
      {"--forget", 2, "--forget needs an ID from --kept"},
      {"--restore 1 --to", 2, "--to needs a FOLDER"},
      {"--restore 1 --to ''", 2, "--to needs a FOLDER"},
      {"--restore 1 --to a --to b", 2, "only one --to FOLDER can be given"},
      {"--to /tmp", 2, "--to goes with --restore ID"},
      {"--kept /media/stick", 2, "take no ROOT"},
      {"--kept --details", 2, "take no option --details"},
      {"--kept --assume-yes", 2, "--assume-yes and --assume-no go with --restore ID"},
      {"--restore 1 --assume-yes --assume-no", 2,
       "--assume-yes and --assume-no cannot be used together"},
      {"--restore 12", 2, "No kept item has the id 12."},
      {"--forget ../1", 2, "--forget takes a number from --kept; ../1 is not a number"},
  };
  for (const Case& c : cases) {
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "") << c.args;
    } else {
      EXPECT_THAT(run.err, HasSubstr(c.err)) << c.args;
    }
  }
  // The folder named "--kept" was scanned, not taken for the option.
  EXPECT_THAT(Run("-- --kept").out, HasSubstr("No Threats Found on --kept"));
  EXPECT_EQ(ReadFile(scratch / "--kept/song.mp3"), "music");
}

// Kept times show in the user's local time, in the locale's date and time form; sizes as the
// window shows them.
TEST_F(KeptItemsCliTest, KeptTimesAreLocalAndSizesInTheWindowsForm) {
  MakeFolder(root);
  WriteFile(root + "/autorun.inf", std::string(1500, ';'));
  ASSERT_EQ(Run("--each --assume-yes '" + root + "'").status, 1);
  const Outcome utc = Run("--kept", "LC_ALL=C TZ=UTC0");
  const Outcome india = Run("--kept", "LC_ALL=C TZ=IST-5:30");
  EXPECT_THAT(utc.out, ::testing::ContainsRegex("\n1\t[0-9]{2}/[0-9]{2}/[0-9]{2} "
                                                "[0-9]{2}:[0-9]{2}:[0-9]{2}\t"));
  EXPECT_THAT(utc.out, HasSubstr("/autorun.inf\tRemoved by the rules\t1.5 KB (1500 bytes)\n"));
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
  EXPECT_EQ(Run("--each --assume-yes '" + root + "'").status, 1);
  EXPECT_FALSE(Exists(root + "/" + name));
  const Outcome list = Run("--kept");
  EXPECT_THAT(list.out, HasSubstr("evil\\e[2J\\r.exe\tRemoved by the rules\t4 bytes\n"));
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(Run("--restore 1").status, 0);
  EXPECT_TRUE(Exists(root + "/" + name));
}

}  // namespace
