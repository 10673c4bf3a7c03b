// The JSON report's lines read back as JSON, with names that are not UTF-8 carried whole.
#include "app/cli/json_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/json_text.h"

namespace {

using dw::app::cli::Base64;
using nlohmann::json;

// Gathers what the report writes in one string and counts the flushes, so a test can check both
// the text and how often it was pushed out.
class StringOutput : public dw::app::cli::TerminalOutput {
 public:
  void Write(std::string_view text) override { text_ += text; }
  void Flush() override { ++flushes; }
  std::vector<json> Lines() const {
    std::vector<json> lines;
    std::istringstream in(text_);
    // Parsing each line alone proves the one-object-per-line form: json::parse throws on a broken
    // or partial object, and that fails the test.
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
  int flushes = 0;

 private:
  std::string text_;
};

// Three bytes make four characters; a tail of one byte is padded with two = and a tail of two
// bytes with one.
TEST(JsonTextTest, Base64OfEveryTailLength) {
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foo"), "Zm9v");
  EXPECT_EQ(Base64("foob"), "Zm9vYg==");
  // The explicit length keeps the zero byte, where a plain C string would end. The 24 bits split
  // into 63, 63, 56 and 0, which are /, /, 4 and A.
  EXPECT_EQ(Base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(JsonTextTest, OnlyValidUtf8IsText) {
  EXPECT_TRUE(dw::app::cli::IsJsonText("plain \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80"));
  // In turn: a byte UTF-8 never uses, a lead byte without its second byte, an overlong form of /,
  // the surrogate U+D800, and U+110000, one past the last code point.
  for (const char* bad : {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
    EXPECT_FALSE(dw::app::cli::IsJsonText(bad)) << bad;
  }
}

// Two findings, two actions and one summary go in, so five lines must come out in that order.
TEST(JsonReportTest, EveryObjectParsesBackWithItsFields) {
  StringOutput out;
  dw::app::cli::JsonReport report(out);
  dw::platform::ScanFinding finding;
  finding.rule = "worm-shortcut";
  finding.offers = "delete";
  finding.path = "/media/stick/Photos.lnk";
  finding.shown = "/media/stick/Photos.lnk";
  finding.attributes = 0x20;
  finding.size = 1234;
  finding.targets = {"cmd.exe"};
  finding.arguments = "/c start x.vbs";
  report.Found(finding);
  dw::platform::ScanFinding odd = finding;
  odd.rule = "malicious-file";
  odd.path = "/media/stick/\xff\xfe.exe";
  odd.shown = "/media/stick/\\xff\\xfe.exe";
  odd.targets.clear();
  odd.arguments.clear();
  report.Found(odd);
  report.Acted({dw::platform::ScanActionKind::kDeleted, finding.path, finding.shown, "7", {}, {}});
  report.Acted({dw::platform::ScanActionKind::kFailed, odd.path, odd.shown, {}, {}, "in use"});
  dw::app::cli::ScanSummary summary;
  summary.drive = "/media/stick";
  summary.label = "STICK";
  summary.history = "USB was scanned on 1/2/2026 3:04:05 AM and viruses were found and removed.";
  summary.outcome.found = 2;
  summary.outcome.removed = 1;
  summary.exitStatus = 3;
  report.Finished(summary);

  const std::vector<json> lines = out.Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(out.flushes, 5);  // each line seen as it happens
  for (const json& line : lines) EXPECT_EQ(line.at("version"), 1) << line;
  EXPECT_EQ(lines[0].at("type"), "finding");
  EXPECT_EQ(lines[0].at("path"), finding.path);
  // The attribute word 0x20 has only the archive bit set, so a single name is listed.
  EXPECT_EQ(lines[0].at("evidence").at("attribute_names"), json::array({"archive"}));
  EXPECT_EQ(lines[0].at("evidence").at("size"), 1234);
  EXPECT_EQ(lines[0].at("evidence").at("targets"), json::array({"cmd.exe"}));
  // Not UTF-8: only the bytes, whole.
  EXPECT_FALSE(lines[1].contains("path"));
  EXPECT_EQ(lines[1].at("path_bytes"), Base64(odd.path));
  EXPECT_EQ(lines[1].at("shown"), odd.shown);
  EXPECT_EQ(lines[2].at("action"), "deleted");
  EXPECT_EQ(lines[2].at("kept_id"), "7");
  EXPECT_EQ(lines[3].at("action"), "failed");
  EXPECT_EQ(lines[3].at("reason"), "in use");
  const json& last = lines[4];
  EXPECT_EQ(last.at("type"), "summary");
  EXPECT_EQ(last.at("label"), "STICK");
  // Findings are counted by what they offer: the second was copied from the first and still offers
  // delete, so delete has 2 while each rule below has 1.
  EXPECT_EQ(last.at("found"), json({{"delete", 2}}));
  EXPECT_EQ(last.at("rules"), json({{"malicious-file", 1}, {"worm-shortcut", 1}}));
  EXPECT_EQ(last.at("actions"), json({{"deleted", 1}, {"failed", 1}}));
  EXPECT_EQ(last.at("history"), summary.history);
  EXPECT_EQ(last.at("exit_status"), 3);
}

}  // namespace
