#include "scan/threat_details.h"

#include <gtest/gtest.h>

#include "fakes/memory_file_system.h"
#include "scan/autorun_inf.h"

namespace dw::scan {
namespace {

using Op = fakes::MemoryFileSystem::Op;

TEST(DescribeAttributes, NamesTheKnownBits) {
  EXPECT_EQ(DescribeAttributes(38), "archive, hidden, system (38)");
  EXPECT_EQ(DescribeAttributes(39), "archive, hidden, read-only, system (39)");
  EXPECT_EQ(DescribeAttributes(0), "none (0)");
  EXPECT_EQ(DescribeAttributes(128 | 2), "hidden (2)");
}

TEST(ParseAutorunCommands, KeepsTheCommandsOfTheAutorunSectionsWithTheirKeys) {
  const auto commands = ParseAutorunCommands(
      "\xEF\xBB\xBF; comment\r\n[other]\r\nopen=elsewhere.exe\r\n[AutoRun]\r\n"
      "OPEN = RECYCLER\\x.exe\r\nshellexecute=System.exe go\rIcon=a.ico\n"
      "shell\\explore\\command=\"x y.exe\"\n shell\\a\\b\\command=no\n=\nopen\n"
      "[autorun.amd64]\nshell\\open\\Command=64.exe");
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& c : commands) seen.emplace_back(c.key, c.value);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"OPEN", "RECYCLER\\x.exe"},
                      {"shellexecute", "System.exe go"},
                      {"shell\\explore\\command", "\"x y.exe\""},
                      {"shell\\open\\Command", "64.exe"}}));
  EXPECT_TRUE(ParseAutorunCommands("").empty());
  EXPECT_TRUE(ParseAutorunCommands("[autorun\nopen=x").empty());
}

TEST(ProgramOnDrive, SplitsTheStartedFileIntoNamesOnTheDrive) {
  const struct {
    const char* value;
    std::vector<std::string> parts;
  } cases[] = {
      {"worm.exe", {"worm.exe"}},
      {"RECYCLER\\S-1-5\\x.exe arg", {"RECYCLER", "S-1-5", "x.exe"}},
      {"\"a b\\c d.exe\" /x", {"a b", "c d.exe"}},
      {".\\\\x.exe", {"x.exe"}},
      {"C:\\Windows\\x.exe", {}},
      {"\\\\server\\share\\x.exe", {}},
      {"..\\x.exe", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramOnDrive(c.value), c.parts) << c.value;
}

class ThreatDetails : public ::testing::Test {
 protected:
  ThreatDetails() {
    fs.AddDrive("E:");
    fs.hostFolders["E:"] = "/media/ann/KINGSTON";
    root = fs.OpenRoot("E:");
  }
  fakes::MemoryFileSystem fs;
  std::unique_ptr<platform::OpenedRoot> root;
};

TEST_F(ThreatDetails, AutorunShowsItsCommandsWithKeysAndWhetherTheirFilesAreThere) {
  fs.AddFile("E:\\autorun.inf", 39,
             "[autorun]\r\nOPEN = RECYCLER\\x.exe\r\nshellexecute=System.exe go\r\nicon=a.ico\r\n");
  fs.AddFolder("E:\\recycler");
  fs.AddFile("E:\\recycler\\X.EXE");
  const std::string text = DescribeThreat(*root, "E:\\autorun.inf", "autorun.inf", false);
  EXPECT_EQ(text,
            "Path: E:\\autorun.inf\n"
            "Location: /media/ann/KINGSTON/autorun.inf\n"
            "Attributes: archive, hidden, read-only, system (39)\n"
            "Last change: 2020-09-13 12:26 UTC\n"
            "Size: 74 bytes\n"
            "Starts: OPEN=RECYCLER\\x.exe (the file is on the drive)\n"
            "Starts: shellexecute=System.exe go (no such file on the drive)\n");
}

TEST_F(ThreatDetails, FolderShowsItsFirstEntriesAndTheirCount) {
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFolder("E:\\Recycler\\S-1-5", 16);
  for (int i = 0; i < 6; ++i) fs.AddFile("E:\\Recycler\\f" + std::to_string(i) + ".exe", 32);
  const std::string text = DescribeThreat(*root, "E:\\Recycler", "Recycler", true);
  EXPECT_NE(text.find("Location: /media/ann/KINGSTON/Recycler\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Contents: 7 entries\n  S-1-5\n  f0.exe\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  f3.exe\n  ...\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("f4.exe"), std::string::npos);
}

TEST_F(ThreatDetails, UnreadablePartsAreSaidSoAndNothingThrows) {
  fs.AddFile("E:\\x.exe", 7, "MZ");
  fs.AddFile("E:\\y.exe", 7, "MZ");
  fs.FailOn(Op::kGetAttributes, "E:\\x.exe", "Input/output error");
  fs.FailOn(Op::kFacts, "E:\\y.exe", "Input/output error");
  std::string text;
  EXPECT_NO_THROW(text = DescribeThreat(*root, "E:\\x.exe", "x.exe", false));
  EXPECT_NE(text.find("Attributes: unknown\nLast change:"), std::string::npos) << text;
  EXPECT_NE(text.find("Size: 2 bytes\n"), std::string::npos) << text;
  EXPECT_NO_THROW(text = DescribeThreat(*root, "E:\\y.exe", "y.exe", false));
  EXPECT_NE(text.find("Attributes: unknown\nDetails: cannot be read (Input/output error)\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace dw::scan
