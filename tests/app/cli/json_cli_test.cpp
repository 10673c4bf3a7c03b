// The terminal scanner's JSON report read back with a JSON parser: every worm family's stick on
// NTFS, the older rules' traces, and names that are not UTF-8.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/json_text.h"
#include "app/cli/ntfs_cli_fixture.h"
#include "app/cli/run_cli.h"
#include "fakes/worm_sticks.h"
#include "platform/linux/scratch_folder.h"

namespace {

using dw::fakes::StickRole;
using nlohmann::json;

// Every line of the standard output as JSON; a line that is not JSON fails the test.
std::vector<json> Objects(const std::string& out) {
  std::vector<json> objects;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(json::accept(line)) << line;
    if (json::accept(line)) objects.push_back(json::parse(line));
  }
  return objects;
}

// The objects of one type about one path.
std::vector<json> About(const std::vector<json>& objects, const char* type,
                        const std::string& path) {
  std::vector<json> found;
  for (const json& object : objects) {
    if (object.at("type") == type && object.value("path", "") == path) found.push_back(object);
  }
  return found;
}

class JsonCliTest : public dw::testing::NtfsCliTest {};

// Each family's worm entries are found as deletions and deleted with a kept copy, the owner's
// hidden entries found and made visible, nothing else found; the summary ends the stream and
// its exit status is the program's. Standard output holds nothing but JSON.
TEST_F(JsonCliTest, EveryFamilyParsesBackWithEachFindingAndAction) {
  std::set<std::string> rules;
  for (const dw::fakes::WormStick& stick : dw::fakes::WormSticks()) {
    SCOPED_TRACE(stick.name);
    Plant(stick);
    const dw::testing::CliRun run = Run("--json --assume-yes");
    const std::vector<json> objects = Objects(run.out);
    ASSERT_FALSE(objects.empty()) << run.err;
    for (const json& object : objects) EXPECT_EQ(object.at("version"), 1) << object;
    const json& summary = objects.back();
    ASSERT_EQ(summary.at("type"), "summary") << summary;
    EXPECT_EQ(summary.at("exit_status"), run.status);
    EXPECT_EQ(summary.at("drive"), root);
    EXPECT_EQ(run.status, stick.name == "clean" ? 0 : 1) << run.err;
    EXPECT_NE(summary.at("history").get<std::string>().find("USB was scanned on "),
              std::string::npos);

    std::vector<std::string> worm = stick.RootNames(StickRole::kWorm);
    for (const std::string& inside : stick.WormInside()) worm.push_back(inside);
    for (const std::string& name : worm) {
      const std::string path = root + "/" + name;
      const auto found = About(objects, "finding", path);
      ASSERT_EQ(found.size(), 1u) << path << "\n" << run.out;
      EXPECT_EQ(found[0].at("kind"), "delete");
      EXPECT_EQ(found[0].at("shown"), path);
      EXPECT_TRUE(found[0].at("evidence").contains("attributes")) << found[0];
      rules.insert(found[0].at("rule").get<std::string>());
      const auto acted = About(objects, "action", path);
      ASSERT_EQ(acted.size(), 1u) << path;
      EXPECT_EQ(acted[0].at("action"), "deleted");
      EXPECT_FALSE(acted[0].at("kept_id").get<std::string>().empty());
    }
    for (const std::string& name : stick.RootNames(StickRole::kOwners)) {
      const std::string path = root + "/" + name;
      for (const json& found : About(objects, "finding", path)) {
        EXPECT_NE(found.at("kind"), "delete") << found;
        rules.insert(found.at("rule").get<std::string>());
        const auto acted = About(objects, "action", path);
        ASSERT_FALSE(acted.empty()) << path;
        EXPECT_EQ(acted[0].at("action"), "made-visible");
        if (found.at("kind") == "rename") {
          ASSERT_EQ(acted.size(), 2u);
          EXPECT_EQ(acted[1].at("action"), "renamed");
          EXPECT_EQ(acted[1].at("new_name"), stick.newName);
        }
      }
    }
    for (const std::string& name : stick.RootNames(StickRole::kLeftAlone)) {
      EXPECT_TRUE(About(objects, "finding", root + "/" + name).empty()) << name;
    }
    // Questions and the people's summary went to standard error.
    if (stick.name != "clean") {
      EXPECT_NE(run.err.find("[Y/n"), std::string::npos) << run.err;
    }
  }
  // Every rule the families' sticks call for. Their marked files are the worm's own, reported
  // by the worm rules that know more of them than the attribute rule does.
  for (const char* rule : {"worm-shortcut", "worm-payload", "hidden-twin", "blank-folder",
                           "hidden-system-folder", "hidden-document"}) {
    EXPECT_EQ(rules.count(rule), 1u) << rule;
  }
}

// The older rules' traces, answered No: each found once, by the first rule that offers it, each
// left, and the exit status says that something stayed.
TEST_F(JsonCliTest, OlderRulesLeftOnNo) {
  dw::testing::MakeFolder(root + "/Recycler");
  dw::testing::WriteFile(root + "/Recycler/x.exe", "MZ");
  dw::testing::WriteFile(root + "/autorun.inf", "[autorun]\r\nopen=x.exe\r\n");
  dw::testing::SetNtfsAttributes(root + "/autorun.inf", 39);
  dw::testing::WriteFile(root + "/setup.exe", "MZ");
  dw::testing::SetNtfsAttributes(root + "/setup.exe", 6);
  const dw::testing::CliRun run = Run("--json --assume-no");
  EXPECT_EQ(run.status, 3);
  const std::vector<json> objects = Objects(run.out);
  ASSERT_FALSE(objects.empty());
  std::multiset<std::string> rules;
  for (const json& object : objects) {
    if (object.at("type") == "finding") rules.insert(object.at("rule").get<std::string>());
    if (object.at("type") == "action") {
      EXPECT_EQ(object.at("action"), "left") << object;
    }
  }
  EXPECT_EQ(rules,
            (std::multiset<std::string>{"recycler-folder", "autorun-inf", "malicious-file"}));
  const auto autorun = About(objects, "finding", root + "/autorun.inf");
  ASSERT_EQ(autorun.size(), 1u);
  EXPECT_EQ(autorun[0].at("evidence").at("attributes"), 39);
  EXPECT_EQ(autorun[0].at("evidence").at("attribute_names"),
            json::array({"read-only", "hidden", "system", "archive"}));
  EXPECT_EQ(About(objects, "finding", root + "/Recycler")[0].at("evidence").at("items"), 1);
  const json& summary = objects.back();
  EXPECT_EQ(summary.at("found"), json({{"delete", 3}}));
  EXPECT_EQ(summary.at("counts").at("found"), 3);
  EXPECT_EQ(summary.at("actions"), json({{"left", 3}}));
  EXPECT_EQ(summary.at("exit_status"), 3);
}

// A name that is not UTF-8 is carried as its bytes in base64, on a folder that keeps DOS
// attributes in user.DOSATTRIB; after a Yes it is gone and the action says so in the same way.
TEST(JsonCliBytesTest, NamesThatAreNotUtf8KeepEveryByte) {
  dw::testing::ScratchFolder home;
  dw::testing::ScratchFolder drive;
  const std::string name = "\xff\xfe worm.exe";
  dw::testing::WriteFile(drive / name, "MZ");
  if (!dw::testing::SetDosAttrib(drive / name, "0x6")) {
    GTEST_SKIP() << "the build disk keeps no user xattrs";
  }
  const dw::testing::CliRun run =
      dw::testing::RunCli(home.Path(), "--json --assume-yes '" + drive.Path() + "'");
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<json> objects = Objects(run.out);
  ASSERT_EQ(objects.size(), 3u) << run.out;
  const std::string bytes = dw::app::cli::Base64(drive / name);
  EXPECT_EQ(objects[0].at("type"), "finding");
  EXPECT_FALSE(objects[0].contains("path"));
  EXPECT_EQ(objects[0].at("path_bytes"), bytes);
  EXPECT_EQ(objects[0].at("shown"), drive.Path() + "/\\xff\\xfe worm.exe");
  EXPECT_EQ(objects[1].at("action"), "deleted");
  EXPECT_EQ(objects[1].at("path_bytes"), bytes);
  EXPECT_FALSE(dw::testing::Exists(drive / name));
}

}  // namespace
