// The computer check as the window's menu command and as the terminal's --computer, on a
// computer in memory.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/cli/computer_command.h"
#include "computer/check_command.h"
#include "computer/computer_check.h"
#include "fakes/recording_dialogs.h"
#include "memory_computer.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scratch_folder.h"
#include "platform/registry.h"

namespace dw::computer {
namespace {

using platform::reg::kHkeyCurrentUser;
using platform::reg::kHkeyLocalMachine;

constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kScript = "C:\\Users\\ann\\AppData\\Roaming\\sys\\loop.vbs";

// Answers the review with the ticks a test gives, and keeps the request.
class ScriptedReview : public platform::WormReview {
 public:
  // Handed back unchanged at every Show, so a test that wants another answer must set it before
  // the next command runs.
  platform::ReviewAnswer answer;
  std::vector<platform::ReviewRequest> shown;
  // The request is copied before the answer goes out, so the size of `shown` also tells how often
  // the review was opened.
  platform::ReviewAnswer Show(const platform::ReviewRequest& request) override {
    shown.push_back(request);
    return answer;
  }
};

class ComputerCommandTest : public ::testing::Test {
 protected:
  // One script started three ways gives four findings: the HKCU entry, the HKLM entry, the running
  // wscript.exe and the script file itself. The counts and exit codes in the tests below follow
  // from these four.
  void SetUp() override {
    computer.PutFile(kScript, "Do : Loop");
    computer.PutValue(kHkeyCurrentUser, kRun, "Updater", std::string("wscript ") + kScript);
    computer.PutValue(kHkeyLocalMachine, kRun, "Helper", std::string("wscript ") + kScript);
    // Values looks this set up by the folded name that KeyName builds, so the text must be in
    // lower case; in any other spelling the key would stay changeable and Helper would count as an
    // ordinary row.
    computer.readOnlyKeys.insert("hklm\\software\\microsoft\\windows\\currentversion\\run");
    computer.programs = {
        {10, "C:\\Windows\\System32\\wscript.exe", std::string("wscript ") + kScript, true}};
  }

  // Runs the terminal command on the fixture's computer and returns its exit status. `args` is cut
  // at each single space, so an argument cannot hold a space itself, and `input` holds the typed
  // answers, one a line. What a run changes stays changed for the next call in the same test.
  int Cli(const std::string& args, const std::string& input = "") {
    app::cli::StringInput in(input);
    // Emptied on each call, so a test sees the text of its last run alone.
    out = {};
    err = {};
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= args.size();) {
      const auto space = args.find(' ', start);
      // For the last word `space` is npos, and the huge length that results makes substr take the
      // rest of the string.
      words.push_back(args.substr(start, space - start));
      if (space == std::string::npos) break;
      start = space + 1;
    }
    app::cli::ComputerParts parts{computer, kept, files, scratch.Path()};
    return app::cli::RunComputerCommand(words, in, out, err, true, &parts);
  }

  testing::MemoryComputer computer;
  dw::testing::ScratchFolder scratch;
  platform::linux_backend::LinuxHostFiles files;
  platform::linux_backend::LinuxSha256 sha;
  // Members are initialised in the order they are declared, so `scratch`, `files` and `sha` must
  // stay above `kept`, which is built from them.
  ComputerKept kept{files, sha, scratch.Path()};
  app::cli::StringOutput out, err;
};

// The unticked row stays; the message says what was done and what only an administrator may
// change. A second look finds only the administrator's entry and says so without a review.
TEST_F(ComputerCommandTest, TheMenuCommandCleansWhatStaysTicked) {
  ScriptedReview review;
  // One list of ticks for each group: the HKCU entry and the script stay ticked, the program does
  // not. Helper has no tick here because it is not offered as a row.
  review.answer = {platform::ReviewChoice::kClean, {{true}, {false}, {true}}};
  fakes::RecordingDialogs dialogs;
  RunCheckCommand(computer, kept, files, scratch.Path(), review, dialogs);
  ASSERT_EQ(review.shown.size(), 1u);
  EXPECT_EQ(review.shown[0].groups.size(), 3u);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text,
            "Removed 1 start-up entry, ended 0 programs, deleted 1 file. A copy of each entry and "
            "file is kept in Kept Items.\n"
            "Only an administrator may change these, so they are left; running as administrator "
            "can remove them:\n"
            "  HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Helper\n");
  // The program's row was unticked, so it still runs although its script is gone.
  EXPECT_EQ(computer.programs.size(), 1u);

  // Left running, wscript.exe would be found again and open a second review; without it only
  // Helper remains.
  computer.programs.clear();
  RunCheckCommand(computer, kept, files, scratch.Path(), review, dialogs);
  // Still the one request of the first run.
  EXPECT_EQ(review.shown.size(), 1u);
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_NE(dialogs.Messages()[1].text.find("Helper"), std::string::npos);

  // A standard user may not list the task folder: said, not passed over.
  review.answer = {platform::ReviewChoice::kLeaveAll, {}};
  testing::MemoryComputer clean;
  // Must be the folded form of `folders.tasks`, as Files compares folded names before it answers
  // with nothing.
  clean.unlistable.insert("c:\\windows\\system32\\tasks");
  RunCheckCommand(clean, kept, files, scratch.Path(), review, dialogs);
  EXPECT_EQ(dialogs.Messages().back().text,
            std::string(kNothingFound) +
                "\nNot checked, as only an administrator may read them; running as "
                "administrator checks them too:\n  the scheduled tasks in "
                "C:\\Windows\\System32\\Tasks\n");
}

TEST_F(ComputerCommandTest, TheTerminalReportsAsJsonAndExitsAsAScanDoes) {
  // With --assume-no nothing is removed, so the status is 3 for findings that were left.
  EXPECT_EQ(Cli("--computer --assume-no --json"), 3);
  std::vector<nlohmann::json> lines;
  // Each line holds one JSON object and ends in a newline, the last one too, which the step to
  // `end + 1` counts on.
  for (std::size_t start = 0; start < out.str().size();) {
    const auto end = out.str().find('\n', start);
    lines.push_back(nlohmann::json::parse(out.str().substr(start, end - start)));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 9u);  // 4 findings, 4 left, the summary
  for (const nlohmann::json& line : lines) EXPECT_EQ(line["where"], "computer");
  EXPECT_EQ(lines[0]["type"], "finding");
  EXPECT_EQ(lines[0]["rule"], "computer-startup-entry");
  // The second finding is Helper under HKLM, since findings come as entries, then programs, then
  // files.
  EXPECT_EQ(lines[1]["administrator_only"], true);
  EXPECT_EQ(lines[2]["kind"], "end");
  EXPECT_EQ(lines[3]["path"], kScript);
  EXPECT_EQ(lines[4]["action"], "left");
  EXPECT_EQ(lines.back()["type"], "summary");
  EXPECT_EQ(lines.back()["exit_status"], 3);
  EXPECT_NE(err.str().find("administrator can remove them:\n"
                           "  HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Helper\n"),
            std::string::npos)
      << err.str();
  // Nothing was changed, so the next run starts from the same four findings.
  EXPECT_TRUE(computer.HasValue(kHkeyCurrentUser, kRun, "Updater"));

  // One by one: the entry yes, the program no, the script yes.
  EXPECT_EQ(Cli("--computer", "e\ny\nn\ny\n"), 3);
  EXPECT_NE(out.str().find("Remove the start-up entry HKCU"), std::string::npos) << out.str();
  EXPECT_FALSE(computer.HasValue(kHkeyCurrentUser, kRun, "Updater"));
  EXPECT_FALSE(computer.HasFile(kScript));
  EXPECT_EQ(computer.programs.size(), 1u);

  // With the program gone and the key changeable, Helper is the only finding left and may now be
  // removed. The first run removes it and gives 1, and the second finds nothing and gives 0.
  computer.programs.clear();
  computer.readOnlyKeys.clear();
  EXPECT_EQ(Cli("--computer --assume-yes"), 1) << out.str();
  EXPECT_EQ(Cli("--computer --assume-yes"), 0);
  EXPECT_EQ(out.str(), std::string(kNothingFound) + "\n");
}

// Each refusal must give status 2 and its exact text on the error stream.
TEST_F(ComputerCommandTest, RefusesWhatItCannotDo) {
  const struct {
    std::vector<std::string> args;
    bool withComputer;
    const char* err;
  } kCases[] = {
      {{"--computer", "E:"},
       true,
       "drivewarden-scan: --computer takes only --assume-yes, --assume-no, --details and --json, "
       "not E:\nTry 'drivewarden-scan --help'.\n"},
      {{"--computer", "--assume-yes", "--assume-no"},
       true,
       "drivewarden-scan: --assume-yes and --assume-no cannot be used together\n"
       "Try 'drivewarden-scan --help'.\n"},
      {{"--computer"},
       false,
       "drivewarden-scan: --computer checks a Windows computer for the worm that runs on it; the "
       "Linux programs have none to check, as Windows worms do not run here (which makes this a "
       "safe place to clean sticks)\n"},
  };
  for (const auto& c : kCases) {
    app::cli::StringInput in;
    app::cli::StringOutput o, e;
    app::cli::ComputerParts parts{computer, kept, files, scratch.Path()};
    // A null pointer in place of the parts tells the command that there is no computer to check,
    // which is the third case.
    EXPECT_EQ(
        app::cli::RunComputerCommand(c.args, in, o, e, false, c.withComputer ? &parts : nullptr),
        2);
    EXPECT_EQ(e.str(), c.err);
  }
  // The option counts wherever it stands among the words, but not after "--", which ends the
  // options.
  EXPECT_TRUE(app::cli::AsksAboutComputer({"--assume-yes", "--computer"}));
  EXPECT_FALSE(app::cli::AsksAboutComputer({"--", "--computer"}));
}

}  // namespace
}  // namespace dw::computer
