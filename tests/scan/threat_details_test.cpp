/*
 * Checks the text shown for a threat on a drive, from the small pieces up: attribute names, sizes,
 * the commands of an autorun.inf and the file each one starts, then the whole description. The
 * fixture keeps drive E: in memory and hands DescribeThreat an opened root, a clock, the path, the
 * name and whether the entry is a folder. The expected strings fix the order and wording of the
 * lines, and injected failures show that an unreadable part is reported in the text instead of
 * thrown.
 */
#include "scan/texts/threat_details.h"

#include <gtest/gtest.h>

#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "scan/readers/autorun_inf.h"
#include "scan/texts/size_text.h"

namespace dw::scan {
namespace {

using Op = fakes::MemoryFileSystem::Op;

TEST(DescribeAttributes, NamesTheKnownBits) {
  EXPECT_EQ(DescribeAttributes(38), "archive, hidden, system (38)");
  EXPECT_EQ(DescribeAttributes(39), "archive, hidden, read-only, system (39)");
  EXPECT_EQ(DescribeAttributes(0), "none (0)");
  // The number covers the named bits alone: 128 has no name here, so 130 comes out as hidden (2).
  EXPECT_EQ(DescribeAttributes(128 | 2), "hidden (2)");
}

TEST(SizeText, OneFormWithTheExactCountWherePeopleCompare) {
  // The unit is chosen after rounding: 1048525 / 1024 is 1023.95, which one decimal would show as
  // 1024.0 KB, so it moves up to 1.0 MB. Below 1024 the size is already exact and gets no
  // brackets.
  const struct {
    std::uint64_t bytes;
    const char* size;
    const char* withBytes;
  } cases[] = {
      {0, "0 bytes", "0 bytes"},
      {1, "1 byte", "1 byte"},
      {2, "2 bytes", "2 bytes"},
      {1023, "1023 bytes", "1023 bytes"},
      {1024, "1.0 KB", "1.0 KB (1024 bytes)"},
      {1434, "1.4 KB", "1.4 KB (1434 bytes)"},
      {1048525, "1.0 MB", "1.0 MB (1048525 bytes)"},  // not "1024.0 KB"
      {3250585, "3.1 MB", "3.1 MB (3250585 bytes)"},
      {204800000, "195.3 MB", "195.3 MB (204800000 bytes)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SizeText(c.bytes), c.size) << c.bytes;
    EXPECT_EQ(SizeWithBytesText(c.bytes), c.withBytes) << c.bytes;
  }
}

TEST(ParseAutorunCommands, KeepsTheCommandsOfTheAutorunSectionsWithTheirKeys) {
  // The sample mixes CRLF, lone CR and lone LF, a byte order mark and spaces around the equals
  // sign. Left out are the keys of [other], Icon, shell\a\b\command with one level too many, and
  // lines without a key or an equals sign.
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
  // Arguments are cut off at a space unless quotes hold the name together, and . and doubled
  // backslashes vanish. A drive letter, a server path, .. or an empty value gives an empty list.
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
  fakes::FixedClock clock;  // shows moments in UTC
  std::unique_ptr<platform::OpenedRoot> root;
};

TEST_F(ThreatDetails, AutorunShowsItsCommandsWithKeysAndWhetherTheirFilesAreThere) {
  fs.AddFile("E:\\autorun.inf", 39,
             "[autorun]\r\nOPEN = RECYCLER\\x.exe\r\nshellexecute=System.exe go\r\nicon=a.ico\r\n");
  fs.AddFolder("E:\\recycler");
  // The case differs from RECYCLER\x.exe in the command, so the file counts as present only if the
  // lookup ignores case.
  fs.AddFile("E:\\recycler\\X.EXE");
  const std::string text = DescribeThreat(*root, clock, "E:\\autorun.inf", "autorun.inf", false);
  // icon= starts nothing and gets no line. The 74 bytes are the four lines with their CRLF ends:
  // 11 + 23 + 28 + 12.
  EXPECT_EQ(text,
            "Path: E:\\autorun.inf\n"
            "Location: /media/ann/KINGSTON/autorun.inf\n"
            "Attributes: archive, hidden, read-only, system (39)\n"
            "Last change: 9/13/2020 12:26:40 PM\n"
            "Size: 74 bytes\n"
            "Starts: OPEN=RECYCLER\\x.exe (the file is on the drive)\n"
            "Starts: shellexecute=System.exe go (no such file on the drive)\n");
}

TEST_F(ThreatDetails, FolderShowsItsFirstEntriesAndTheirCount) {
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFolder("E:\\Recycler\\S-1-5", 16);
  for (int i = 0; i < 6; ++i) fs.AddFile("E:\\Recycler\\f" + std::to_string(i) + ".exe", 32);
  const std::string text = DescribeThreat(*root, clock, "E:\\Recycler", "Recycler", true);
  EXPECT_NE(text.find("Location: /media/ann/KINGSTON/Recycler\n"), std::string::npos) << text;
  // One subfolder and six files make 7 entries; five names are listed, S-1-5 and f0 to f3, and ...
  // stands for the other two.
  EXPECT_NE(text.find("Contents: 7 entries\n  S-1-5\n  f0.exe\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  f3.exe\n  ...\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("f4.exe"), std::string::npos);
}

// A folder's question tells how much a Yes keeps: every file at any depth, links not followed.
TEST_F(ThreatDetails, FolderGivesItsTotalSizeAndFileCount) {
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFolder("E:\\Recycler\\S-1-5", 16);
  fs.AddFile("E:\\Recycler\\a.exe", 32, std::string(1500, 'x'));
  fs.AddFile("E:\\Recycler\\S-1-5\\b.exe", 32, "MZ");
  fs.AddLink("E:\\Recycler\\out", "/etc");
  // 1500 + 2 bytes give 1502, or 1.47 KB rounded to 1.5. The link counts among the 3 direct
  // entries but not among the files; b.exe, one level down, counts among the files but not the
  // entries.
  EXPECT_NE(DescribeThreat(*root, clock, "E:\\Recycler", "Recycler", true)
                .find("Size: 1.5 KB (1502 bytes) in 2 files\nContents: 3 entries\n"),
            std::string::npos);
  fs.AddFolder("E:\\Empty", 16 | 6);
  fs.AddFolder("E:\\One", 16 | 6);
  fs.AddFile("E:\\One\\x", 32, "x");
  EXPECT_NE(
      DescribeThreat(*root, clock, "E:\\Empty", "Empty", true).find("Size: 0 bytes in 0 files\n"),
      std::string::npos);
  EXPECT_NE(DescribeThreat(*root, clock, "E:\\One", "One", true).find("Size: 1 byte in 1 file\n"),
            std::string::npos);
  // Only the walk over the tree fails, so the size line gives the reason while the direct entries
  // are still counted.
  fs.FailOn(Op::kWalk, "E:\\One", "Input/output error");
  EXPECT_NE(DescribeThreat(*root, clock, "E:\\One", "One", true)
                .find("Size: cannot be read (Input/output error)\nContents: 1 entry\n"),
            std::string::npos);
}

// A name holding line breaks, controls or bidirectional marks cannot forge a line of the
// evidence such as "Attributes: none (0)".
TEST_F(ThreatDetails, NamesAreEscapedSoNoneForgesALine) {
  // The literal is split because the e of exe would otherwise be read as another hex digit of
  // \xae.
  const std::string forged =
      "x\nAttributes: none (0)\r\xe2\x80\xae"
      "exe.txt";
  const std::string shown = "x\\nAttributes: none (0)\\r\\u202eexe.txt";
  fs.AddFileNamed("E:", forged, 6, "[autorun]\r\nopen=a\x1b[2J.exe\r\n");
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFileNamed("E:\\Recycler", forged, 32);
  // Without a host folder there is no Location line, so Attributes must follow Path directly.
  fs.hostFolders.clear();
  std::string text = DescribeThreat(*root, clock, "E:\\" + forged, forged, false);
  EXPECT_EQ(text.rfind("Path: E:\\" + shown + "\nAttributes: hidden, system (6)\n", 0), 0u) << text;
  text = DescribeThreat(*root, clock, "E:\\Recycler", "Recycler", true);
  EXPECT_NE(text.find("\n  " + shown + "\n"), std::string::npos) << text;
  // The escaped name still contains these words, but after a backslash and an n instead of a real
  // line break.
  EXPECT_EQ(text.find("\nAttributes: none"), std::string::npos) << text;
}

TEST_F(ThreatDetails, UnreadablePartsAreSaidSoAndNothingThrows) {
  fs.AddFile("E:\\x.exe", 7, "MZ");
  fs.AddFile("E:\\y.exe", 7, "MZ");
  fs.FailOn(Op::kGetAttributes, "E:\\x.exe", "Input/output error");
  // When the facts fail the attributes are unknown too, and a Details line with the reason follows
  // where Last change would stand.
  fs.FailOn(Op::kFacts, "E:\\y.exe", "Input/output error");
  std::string text;
  EXPECT_NO_THROW(text = DescribeThreat(*root, clock, "E:\\x.exe", "x.exe", false));
  EXPECT_NE(text.find("Attributes: unknown\nLast change:"), std::string::npos) << text;
  EXPECT_NE(text.find("Size: 2 bytes\n"), std::string::npos) << text;
  EXPECT_NO_THROW(text = DescribeThreat(*root, clock, "E:\\y.exe", "y.exe", false));
  EXPECT_NE(text.find("Attributes: unknown\nDetails: cannot be read (Input/output error)\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace dw::scan
