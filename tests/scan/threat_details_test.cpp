#include "scan/threat_details.h"

#include <gtest/gtest.h>

#include "fakes/memory_file_system.h"

namespace dw::scan {
namespace {

using Op = fakes::MemoryFileSystem::Op;

TEST(DescribeAttributes, NamesTheKnownBits) {
  EXPECT_EQ(DescribeAttributes(38), "archive, hidden, system (38)");
  EXPECT_EQ(DescribeAttributes(39), "archive, hidden, read-only, system (39)");
  EXPECT_EQ(DescribeAttributes(0), "none (0)");
  EXPECT_EQ(DescribeAttributes(128 | 2), "hidden (2)");
}

class ThreatDetails : public ::testing::Test {
 protected:
  ThreatDetails() { fs.AddDrive("E:"); }
  fakes::MemoryFileSystem fs;
};

TEST_F(ThreatDetails, AutorunShowsWhatItStarts) {
  fs.AddFile("E:\\autorun.inf", 39,
             "[autorun]\r\nOPEN = RECYCLER\\x.exe\r\nshellexecute=System.exe go\r\nicon=a.ico\r\n");
  const std::string text = DescribeThreat(fs, "E:\\autorun.inf", false);
  EXPECT_NE(text.find("Attributes: archive, hidden, read-only, system (39)\n"), std::string::npos);
  EXPECT_NE(text.find("Size: 74 bytes\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Last change: 2020-09-13 12:26 UTC\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Starts: RECYCLER\\x.exe\nStarts: System.exe go\n"), std::string::npos);
  EXPECT_EQ(text.find("a.ico"), std::string::npos);
}

TEST_F(ThreatDetails, FolderShowsItsFirstEntriesAndTheirCount) {
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFolder("E:\\Recycler\\S-1-5", 16);
  for (int i = 0; i < 6; ++i) fs.AddFile("E:\\Recycler\\f" + std::to_string(i) + ".exe", 32);
  const std::string text = DescribeThreat(fs, "E:\\Recycler", true);
  EXPECT_NE(text.find("Contents: 7 entries\n  S-1-5\\\n  f0.exe\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  f3.exe\n  ...\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("f4.exe"), std::string::npos);
}

TEST_F(ThreatDetails, UnreadablePartsAreSaidSoAndNothingThrows) {
  fs.AddFile("E:\\x.exe", 7, "MZ");
  fs.FailOn(Op::kLength, "E:\\x.exe", "Input/output error");
  std::string text;
  EXPECT_NO_THROW(text = DescribeThreat(fs, "E:\\x.exe", false));
  EXPECT_NE(text.find("Size: cannot be read (Input/output error)\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace dw::scan
