/*
 * Checks how a window title is shortened and how a skin file is applied. The title cases are plain
 * calls; the skin cases share a fixture whose in-memory drive and fakes let a test plant a file,
 * apply it, then read back colours and recorded calls.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "fakes/fake_window.h"
#include "fakes/memory_file_system.h"
#include "fakes/recording_skin.h"
#include "shell/app_title.h"
#include "shell/skin.h"

namespace dw::shell {
namespace {

using platform::BackColor;

// A short title is cut too: the first case has 26 characters and still loses a word. The last goes
// from 55 characters to 48, 44 and 39, so 39 fits and 44 does not.
TEST(ShortenedTitle, CutsAtLeastOneWordAndUntilItFits) {
  const struct {
    std::string title;
    std::string expected;
  } cases[] = {
      {"Corvantis Drive Warden Kit", "Corvantis Drive Warden"},
      // 41 characters, last word of 10: that word and its blank go, nothing more.
      {"Abcdefghij Abcdefghij Abcdefgh Abcdefghij", "Abcdefghij Abcdefghij Abcdefgh"},
      {"Trailing blank ", "Trailing blank"},
      {"One two three four five six seven eight nine ten eleven",
       "One two three four five six seven eight"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenedTitle(c.title), c.expected) << c.title;
}

TEST(ShortenedTitle, RunsOutOfBlanks) {
  EXPECT_THROW(ShortenedTitle("Oneword"), std::invalid_argument);
  // Cutting " more" leaves 45 characters, still too long, and no blank to cut at.
  EXPECT_THROW(ShortenedTitle(std::string(45, 'x') + " more"), std::invalid_argument);
}

class Skin : public ::testing::Test {
 protected:
  Skin() {
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
    fs.AddFolder("C:\\App\\x");
  }
  void Apply() {
    ApplySkin(fs, "C:\\App", window,
              {[&](BackColor c) { frame.SetBackColor(c); }, [&](BackColor c) { checkColor = c; }},
              skin);
  }
  fakes::MemoryFileSystem fs;
  fakes::FakeMainWindow window;
  fakes::FakeFrame frame;
  BackColor checkColor = BackColor::kWhite;
  fakes::RecordingSkin skin;
};

TEST_F(Skin, AbsentOrHiddenFileChangesNothing) {
  Apply();
  fs.AddFile("C:\\App\\x\\o.cjs", 2);
  Apply();
  // The record is not cleared between the two runs, so this covers both the absent and the hidden
  // file.
  EXPECT_TRUE(skin.calls.empty());
  EXPECT_EQ(window.backColor, BackColor::kWhite);
  EXPECT_EQ(frame.backColor, BackColor::kWhite);
}

TEST_F(Skin, PresentFileRecoloursThenCallsTheMembersInOrder) {
  fs.AddFile("C:\\App\\x\\o.cjs", 32);
  Apply();
  EXPECT_EQ(window.backColor, BackColor::kButtonFace);
  EXPECT_EQ(frame.backColor, BackColor::kButtonFace);
  EXPECT_EQ(checkColor, BackColor::kButtonFace);
  EXPECT_EQ(skin.calls, (std::vector<std::string>{"2 C:\\App\\x\\o.cjs []", "1 read", "1 = 7",
                                                  "5 = true", "10 = true", "3 4660"}));
}

TEST_F(Skin, RejectedFileKeepsTheColoursAndStops) {
  fs.AddFile("C:\\App\\x\\o.cjs", 32);
  skin.rejectFile = true;
  EXPECT_THROW(Apply(), platform::PlatformError);
  // Recolouring comes before the skin's first call and is not undone when that call throws.
  EXPECT_EQ(frame.backColor, BackColor::kButtonFace);
  EXPECT_EQ(skin.calls.size(), 1u);
}

}  // namespace
}  // namespace dw::shell
