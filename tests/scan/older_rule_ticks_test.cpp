// The tick an older rule's row starts with, from what the entry holds.
#include "scan/rules/older_rule_ticks.h"

#include <gtest/gtest.h>

namespace dw::scan {
namespace {

// The verdict and the whole reason text are compared, newline included, so rewording a reason in
// the rule breaks this table. The rows set content against name: MZ bytes tick setup.exe, while
// script words under the name notes.docx stay unticked, and an empty head counts as unknown.
TEST(OlderRuleTicksTest, AFileIsTickedOnlyAsAProgramOrScript) {
  struct Case {
    const char* name;
    const char* head;
    bool ticked;
    const char* reason;
  };
  const Case cases[] = {
      {"setup.exe", "MZ\x90", true, "Ticked: it is a program or script by its content.\n"},
      {"x.vbe", "#@~^AAAA", true, "Ticked: it is a program or script by its content.\n"},
      {"cv.pdf", "%PDF-1.7", false,
       "Not ticked: by its content it is a document (PDF document), which is yours rather than a "
       "worm's.\n"},
      // A script's words in a file named as a document are the document's.
      {"notes.docx", "CreateObject(\"WScript.Shell\")", false,
       "Not ticked: its content is not known to be a program or script.\n"},
      {"Keys.txt", "bank: 1234", false,
       "Not ticked: its content is not known to be a program or script.\n"},
      {"empty.bin", "", false, "Not ticked: its content is not known to be a program or script.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The content goes first and the name second. Both are plain C strings here, so swapping them
    // can easily compile unnoticed.
    const OlderRuleTick tick = TickForFile(c.head, c.name);
    EXPECT_EQ(tick.ticked, c.ticked);
    EXPECT_EQ(tick.reason, c.reason);
  }
}

TEST(OlderRuleTicksTest, AFolderIsTickedOnlyWhenItHoldsFilesAndEachIsAProgram) {
  const InsideFile program{{"a", "run.exe"}, "MZ"};
  // The escape byte 0x1b in the name must come out as the two visible characters \e, and the path
  // parts joined by a backslash, so the expected text reads b\Line\e.pdf.
  const InsideFile owners{{"b", "Line\x1b.pdf"}, "%PDF-1.4"};
  struct Case {
    const char* what;
    // An empty vector is a folder known to hold no files, nullopt one that could not be judged.
    // Both stay unticked, but with different reasons.
    std::optional<std::vector<InsideFile>> files;
    bool ticked;
    const char* reason;
  };
  const Case cases[] = {
      {"programs only", std::vector<InsideFile>{program, program}, true,
       "Ticked: every file in it is a program or script by its content.\n"},
      {"a document among them", std::vector<InsideFile>{program, owners}, false,
       "Not ticked: it holds b\\Line\\e.pdf, which is not known to be a program or script.\n"},
      {"nothing", std::vector<InsideFile>{}, false,
       "Not ticked: it holds no file that shows it is a worm's.\n"},
      {"too much or unreadable", std::nullopt, false,
       "Not ticked: it holds too many files to judge, or not all of them can be read.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OlderRuleTick tick = TickForFolder(c.files);
    EXPECT_EQ(tick.ticked, c.ticked);
    EXPECT_EQ(tick.reason, c.reason);
  }
}

}  // namespace
}  // namespace dw::scan
