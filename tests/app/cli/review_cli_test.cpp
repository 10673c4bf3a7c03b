// The terminal scanner on a stick as a VBS shortcut worm leaves it, on an NTFS volume mounted with
// ntfs-3g: the worm's traces are listed at once and one answer decides, or each is asked about
// on its own.
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "app/cli/ntfs_cli_fixture.h"
#include "app/cli/run_cli.h"
#include "fakes/worm_sticks.h"
#include "platform/linux/scratch_folder.h"

namespace {

namespace stdfs = std::filesystem;
using dw::fakes::StickRole;

constexpr const char* kPrompt = "Clean all of this? [Y/n/e] ";

// The attribute word ntfs-3g keeps for an entry; 0 when it keeps none (or the entry is gone).
std::uint32_t NtfsAttributes(const std::string& path) {
  unsigned char be[4] = {};
  if (::lgetxattr(path.c_str(), "system.ntfs_attrib_be", be, sizeof be) != 4) return 0;
  return std::uint32_t{be[0]} << 24 | std::uint32_t{be[1]} << 16 | std::uint32_t{be[2]} << 8 |
         be[3];
}

// Each root entry with its attribute word, or absent.
std::map<std::string, std::uint32_t> RootOf(const std::string& root) {
  std::map<std::string, std::uint32_t> entries;
  for (const auto& item : stdfs::directory_iterator(root)) {
    entries[item.path().filename().string()] = NtfsAttributes(item.path().string());
  }
  return entries;
}

std::string Lines(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

class ReviewCliTest : public dw::testing::NtfsCliTest {
 protected:
  dw::fakes::WormStick stick = dw::fakes::WormStickNamed("vbs");
};

// The worm's script has the attribute value of the older rules; it is listed with the rest, as
// the worm's, and their question is asked only one by one.
const char* const kScriptQuestion = "helper.vbe found delete it  ? [Y/n] ";

// One Enter cleans the whole stick: the worm's entries gone, the owner's visible again; the
// list showed each of them once, numbered, under its group, and nothing was asked one by one.
TEST_F(ReviewCliTest, OneYesCleansTheWholeStick) {
  Plant(stick);
  const dw::testing::CliRun run = Run("", "\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(std::string(kPrompt) + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("[Y/n] "), std::string::npos) << "nothing asked one by one\n" << run.out;
  EXPECT_NE(run.out.find("Worm programs and scripts to delete (1)\n  4. helper.vbe  (37 bytes)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Worm shortcuts to delete (3)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  1. My Report.docx.lnk"), std::string::npos) << run.out;
  // The closing note tells what came back and where the copies of what went are.
  EXPECT_NE(run.out.find(" visible again. "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" kept; restore them with drivewarden-scan --kept and --restore ID.\n"),
            std::string::npos)
      << run.out;
  const auto after = RootOf(root);
  for (const std::string& name : stick.RootNames(StickRole::kWorm)) {
    EXPECT_EQ(after.count(name), 0u) << name;
  }
  for (const std::string& name : stick.RootNames(StickRole::kOwners)) {
    ASSERT_EQ(after.count(name), 1u) << name;
    EXPECT_EQ(after.at(name) & 0x06, 0u) << name;
  }
}

// "n", the end of the input and --assume-no leave the stick exactly as it was; --assume-yes
// cleans it without reading anything.
TEST_F(ReviewCliTest, NoTheEndOfInputAndTheAnswerModes) {
  struct Case {
    const char* options;
    const char* input;
    const char* answer;  // printed after the prompt
    bool cleans;
  };
  const Case cases[] = {
      {"", "n\nn\n", "n\n", false},
      {"", "n\n", "n\n", false},  // the input ends before the list's question
      {"--assume-no", "y\ny\n", "n\n", false},
      {"--assume-yes", "n\nn\n", "y\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + c.input);
    Plant(stick);
    const auto before = RootOf(root);
    const dw::testing::CliRun run = Run(c.options, c.input);
    EXPECT_EQ(run.status, c.cleans ? 1 : 3);  // all dealt with, or something left
    EXPECT_NE(run.out.find(std::string(kPrompt) + c.answer), std::string::npos) << run.out;
    if (c.cleans) {
      EXPECT_EQ(RootOf(root).count("helper.vbe"), 0u);
    } else {
      EXPECT_EQ(RootOf(root), before);
    }
  }
}

// "e" and --each ask about every entry on its own: answering No to all of them changes nothing,
// and --each prints no list.
TEST_F(ReviewCliTest, EachEntryOnItsOwn) {
  Plant(stick);
  auto before = RootOf(root);
  dw::testing::CliRun run = Run("", "e\n" + Lines("n\n", 40));
  const std::size_t prompt = run.out.find(std::string(kPrompt) + "e\n");
  ASSERT_NE(prompt, std::string::npos) << run.out;
  // Listed, then asked about, the older rules' question first as ever.
  EXPECT_NE(run.out.find(kScriptQuestion, prompt), std::string::npos) << run.out;
  EXPECT_LT(run.out.find(kScriptQuestion, prompt), run.out.find("Photos.lnk", prompt)) << run.out;
  EXPECT_NE(run.out.find("Photos.lnk", prompt), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[Y/n] n\n", prompt), std::string::npos) << run.out;
  EXPECT_EQ(RootOf(root), before);

  run = Run("--each", Lines("n\n", 40));
  EXPECT_EQ(run.out.find(kPrompt), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Photos.lnk"), std::string::npos) << run.out;
  EXPECT_EQ(RootOf(root), before);

  // Yes to each, one by one, cleans as one Yes to the list does.
  run = Run("--each", Lines("y\n", 40));
  EXPECT_EQ(RootOf(root).count("helper.vbe"), 0u) << run.out;
  EXPECT_EQ(RootOf(root).at("notes.txt") & 0x06, 0u);
}

}  // namespace
