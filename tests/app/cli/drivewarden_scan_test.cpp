// The terminal scanner as a user runs it: the real program, copied into a folder of its own so
// its scan.log lands beside it, on an NTFS volume mounted with ntfs-3g.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli/run_cli.h"
#include "platform/linux/scratch_folder.h"

namespace {

using dw::testing::Exists;
using dw::testing::ReadFile;
using dw::testing::WriteFile;

using Outcome = dw::testing::CliRun;

class DrivewardenScanTest : public ::testing::Test {
 protected:
  Outcome Run(const std::string& args, const std::string& input) {
    return dw::testing::RunCli(home.Path(), args, input);
  }

  dw::testing::ScratchFolder home;
  std::string app = home / "app";
};

TEST_F(DrivewardenScanTest, ScriptedAnswersOnAnNtfsDrive) {
  if (const std::string skip = dw::testing::NtfsMount::SkipReason(); !skip.empty()) {
    GTEST_SKIP() << skip;
  }
  dw::testing::NtfsMount drive;
  ASSERT_TRUE(drive.Mounted()) << drive.Error();
  const std::string root = drive.Root();
  WriteFile(root + "/autorun.inf");
  dw::testing::SetNtfsAttributes(root + "/autorun.inf", 39);
  WriteFile(root + "/setup.exe", "MZ");
  dw::testing::SetNtfsAttributes(root + "/setup.exe", 6);
  WriteFile(root + "/song.mp3");

  // One by one: kept at the named-file question, removed when offered again in the file pass;
  // the other malicious file is kept.
  Outcome run = Run("--each '" + root + "/'", "n\ny\nno\n");
  EXPECT_EQ(run.status, 3);  // found, and something left
  EXPECT_FALSE(Exists(root + "/autorun.inf"));
  EXPECT_TRUE(Exists(root + "/setup.exe"));
  EXPECT_TRUE(Exists(root + "/song.mp3"));
  EXPECT_NE(run.out.find("RAV EVAVO REDOVER : Autorun Worm <Autorun.Inf> found with high risk, "
                         "delete it  ? [Y/n] n\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("VIRUS FILE REMOVER : Malicious file " + root +
                         "/autorun.inf found delete it  ? [Y/n] y\n"),
            std::string::npos);
  // One threat removed, one declined: the summary says both.
  EXPECT_NE(run.out.find("\nThreats Left on " + root +
                         " (2 threats found, 1 removed)\nUSB was "
                         "scanned on "),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const std::string log = ReadFile(app + "/scan.log");
  EXPECT_EQ(log.rfind("USB was scanned on ", 0), 0u);
  const std::string some = " and 2 threats were found: 1 removed, 1 left on the drive.\r\n";
  EXPECT_EQ(log.substr(log.size() - some.size()), some);

  // A report-only run changes nothing; a run on a clean drive exits 0.
  run = Run("--assume-no '" + root + "'", "");
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(Exists(root + "/setup.exe"));
  EXPECT_NE(run.out.find("Threats Left on " + root + " (1 threat found, none removed)\n"),
            std::string::npos);

  run = Run("--assume-yes '" + root + "'", "");
  EXPECT_EQ(run.status, 1);  // found, and all of it removed
  EXPECT_FALSE(Exists(root + "/setup.exe"));
  run = Run("'" + root + "'", "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("[Y/n]"), std::string::npos);
}

// A name built to take over the terminal: it would clear the line and forge a question of its
// own. Every line shows it escaped, and the Yes removes exactly that file.
TEST_F(DrivewardenScanTest, HostileNameIsShownEscapedAndRemovedItself) {
  dw::testing::ScratchFolder drive;
  const std::string hostile = "a\x1b[2K\rVIRUS FILE REMOVER : b.txt found delete it  ? \a\x9b.exe";
  const std::string shown = "a\\e[2K\\rVIRUS FILE REMOVER : b.txt found delete it  ? \\a\\x9b.exe";
  WriteFile(drive / hostile);
  WriteFile(drive / "b.txt");
  if (!dw::testing::SetDosAttrib(drive / hostile, "0x6")) {
    GTEST_SKIP() << "the build disk keeps no user xattrs";
  }

  const Outcome run = Run("--details --each '" + drive.Path() + "'", "?\ny\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(Exists(drive / hostile));
  EXPECT_TRUE(Exists(drive / "b.txt"));
  for (const char raw : {'\x1b', '\r', '\a', '\x9b'}) {
    EXPECT_EQ(run.out.find(raw), std::string::npos) << static_cast<int>(raw) << "\n" << run.out;
  }
  const std::string question = "VIRUS FILE REMOVER : Malicious file " + drive.Path() + "/" + shown +
                               " found delete it  ? [Y/n] ";
  // --details before the prompt, "?" prints them again, then the Yes.
  const std::string details = "    Path: " + drive.Path() + "/" + shown + "\n";
  EXPECT_NE(run.out.find(details), std::string::npos) << run.out;
  const auto asked = run.out.find(question + "?\n" + details);
  ASSERT_NE(asked, std::string::npos) << run.out;
  EXPECT_NE(run.out.find(question + "y\n", asked), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nVirus Removed Successfully\n"), std::string::npos) << run.out;
  EXPECT_TRUE(run.err.empty()) << run.err;
}

// DW_SCAN_TIMES adds the phases' times to standard error, in order, and only when asked; standard
// output, which may be a report read by a program, never carries them.
TEST_F(DrivewardenScanTest, PhaseTimesGoToStandardErrorOnlyWhenAsked) {
  dw::testing::ScratchFolder drive;
  WriteFile(drive / "setup.exe");
  WriteFile(drive / "song.mp3");
  if (!dw::testing::SetDosAttrib(drive / "setup.exe", "0x6")) {
    GTEST_SKIP() << "the build disk keeps no user xattrs";
  }
  const std::string args = "--assume-no --json '" + drive.Path() + "'";
  const Outcome plain = dw::testing::RunCli(home.Path(), args);
  const Outcome timed = dw::testing::RunCli(home.Path(), args, "", "DW_SCAN_TIMES=1");
  EXPECT_EQ(timed.status, plain.status);
  EXPECT_EQ(plain.err.find("drivewarden-scan:"), std::string::npos) << plain.err;
  EXPECT_EQ(timed.out.find("drivewarden-scan:"), std::string::npos) << timed.out;
  EXPECT_NE(timed.out.find("setup.exe"), std::string::npos) << timed.out;
  std::size_t at = 0;
  for (const char* phase :
       {"started", "ready to scan", "listing the root", "listed, attributes read", "done"}) {
    at = timed.err.find(std::string("drivewarden-scan: ") + phase + " ", at);
    ASSERT_NE(at, std::string::npos) << phase << "\n" << timed.err;
  }
}

TEST_F(DrivewardenScanTest, BadUsageAndAbsentRootsExitTwoAndWriteNothing) {
  // A usage error is one line and a pointer to the help, never the whole help.
  const struct {
    std::string args;
    std::string err;
  } cases[] = {
      {"", "drivewarden-scan: no ROOT given\nTry 'drivewarden-scan --help'.\n"},
      {"--assume-yes --assume-no /tmp",
       "drivewarden-scan: --assume-yes and --assume-no cannot be used together\n"
       "Try 'drivewarden-scan --help'.\n"},
      {"--what /tmp", "drivewarden-scan: unknown option --what\nTry 'drivewarden-scan --help'.\n"},
      {"--watch /tmp",
       "drivewarden-scan: --watch scans the drives as they arrive and takes no ROOT\n"
       "Try 'drivewarden-scan --help'.\n"},
      {"--restore abc",
       "drivewarden-scan: --restore takes a number from --kept; abc is not a number\n"
       "Try 'drivewarden-scan --help'.\n"},
      {"--forget 1x",
       "drivewarden-scan: --forget takes a number from --kept; 1x is not a number\n"
       "Try 'drivewarden-scan --help'.\n"},
      {"--kept /tmp",
       "drivewarden-scan: --kept, --restore and --forget take no ROOT\n"
       "Try 'drivewarden-scan --help'.\n"},
      {"'" + (app + "/no-such-drive") + "'",
       "drivewarden-scan: " + (app + "/no-such-drive") + " is not a present folder\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(c.args, "");
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
    EXPECT_TRUE(run.out.empty()) << c.args;
  }
  EXPECT_FALSE(Exists(app + "/scan.log"));

  const Outcome help = Run("--help", "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(
      help.out.rfind(
          "Usage: drivewarden-scan [--assume-yes | --assume-no] [--details] [--each] [--json]\n",
          0),
      0u);
}

}  // namespace
