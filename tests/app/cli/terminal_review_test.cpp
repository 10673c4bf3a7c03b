/*
 * Checks the terminal review, which prints a numbered list of proposed changes and takes one
 * answer for all of it. Stick builds the sample request, Review runs it on fresh streams and kList
 * holds the expected text, so a change to the sample must be carried into the list. Answers come
 * through a TerminalDialogs, which brings the answer mode, the question count and the memory that
 * the input has ended.
 */
#include "app/cli/terminal_review.h"

#include <gtest/gtest.h>

#include "app/cli/cli_arguments.h"
#include "app/cli/terminal_text_io.h"

namespace dw::app::cli {
namespace {

using platform::ReviewAction;
using platform::ReviewChoice;

// Two shortcuts, one hidden file and a blank-named folder; one name holds an escape character,
// as a name that tries to steer the terminal would.
platform::ReviewRequest Stick() {
  platform::ReviewRequest request;
  request.title = "Drive Warden - /media/ann/STICK";
  request.intro = "A worm left these.";
  request.keepsCopies = true;
  // A row gives its name, its size or item count, a new name if there is one, and its evidence.
  // The folder has no evidence, which later shows as "(no details)".
  request.groups = {
      {"Worm shortcuts to delete (2)",
       ReviewAction::kDelete,
       {{"Thesis.docx.lnk", "1.2 KB", "", "Target: wscript.exe\nArguments: //e:vbs x.vbs\n"},
        {"Evil\x1b[2J.lnk", "900 bytes", "", "Target: cmd.exe\n"}}},
      {"Your hidden files and folders to make visible again (1)",
       ReviewAction::kMakeVisible,
       {{"Thesis.docx", "3.1 MB", "", "Attributes: hidden, system\n"}}},
      {"Folders to rename (1)",
       ReviewAction::kRename,
       {{"\\xA0", "12 items", "Recovered files", ""}}},
  };
  return request;
}

// Numbers run on across the groups instead of starting again in each. The request's intro is not
// part of this text, and the summary counts the rows by action: 2, 1 and 1.
const char* const kList =
    "Drive Warden - /media/ann/STICK:\n"
    "Worm shortcuts to delete (2)\n"
    "  1. Thesis.docx.lnk  (1.2 KB)\n"
    "  2. Evil\\e[2J.lnk  (900 bytes)\n"
    "Your hidden files and folders to make visible again (1)\n"
    "  3. Thesis.docx  (3.1 MB)\n"
    "Folders to rename (1)\n"
    "  4. \\xA0  (12 items)  -> Recovered files\n"
    "2 items will be deleted (a copy of each is kept), 1 made visible, 1 renamed\n";

struct Shown {
  platform::ReviewAnswer answer;
  std::string out;
  int questions = 0;
};

// Each call builds its own streams and dialogs, so neither an ended input nor a question count
// carries over into the next case.
Shown Review(const std::string& input, AnswerMode mode = AnswerMode::kAsk, bool details = false) {
  StringInput in(input);
  StringOutput out, err;
  TerminalDialogs dialogs(in, out, err, mode);
  TerminalReview review(dialogs, out, details);
  Shown shown;
  shown.answer = review.Show(Stick());
  shown.out = out.str();
  shown.questions = dialogs.QuestionsAsked();
  return shown;
}

// Every answer and answer mode, and what each gives; the list and the question are printed
// whatever answers.
TEST(TerminalReviewTest, OneAnswerForTheWholeList) {
  struct Case {
    const char* input;
    AnswerMode mode;
    ReviewChoice choice;
    const char* after;  // what follows the list
  };
  const std::string prompt = kReviewPrompt;
  // The two assuming rows offer the opposite answer as input, which shows that the mode decides.
  const Case cases[] = {
      {"\n", AnswerMode::kAsk, ReviewChoice::kClean, ""},
      {" Y \n", AnswerMode::kAsk, ReviewChoice::kClean, ""},
      {"yes\n", AnswerMode::kAsk, ReviewChoice::kClean, ""},
      {"n\n", AnswerMode::kAsk, ReviewChoice::kLeaveAll, ""},
      {"No\n", AnswerMode::kAsk, ReviewChoice::kLeaveAll, ""},
      {"e\n", AnswerMode::kAsk, ReviewChoice::kOneByOne, ""},
      {"", AnswerMode::kAsk, ReviewChoice::kLeaveAll, "n\n"},  // nobody answers: nothing changes
      {"maybe\ny\n", AnswerMode::kAsk, ReviewChoice::kClean, "Answer y, n, e or ?\n"},
      {"n\n", AnswerMode::kAssumeYes, ReviewChoice::kClean, "y\n"},
      {"y\n", AnswerMode::kAssumeNo, ReviewChoice::kLeaveAll, "n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    const Shown shown = Review(c.input, c.mode);
    EXPECT_EQ(shown.answer.choice, c.choice);
    if (c.choice == ReviewChoice::kClean) {
      EXPECT_EQ(shown.answer.ticked, platform::AllTicked(Stick()));
    }
    // Only the start is compared: an empty c.after asks for just the list and the prompt, while a
    // printed reply must follow the prompt at once.
    EXPECT_EQ(shown.out.rfind(std::string(kList) + prompt + c.after, 0), 0u) << shown.out;
    // "maybe" brings a second prompt but is still one question.
    EXPECT_EQ(shown.questions, 1);
  }
}

// --details prints each entry's evidence under it; "?" prints it too and asks again.
TEST(TerminalReviewTest, EvidenceUnderEachEntry) {
  const std::string withEvidence =
      "Worm shortcuts to delete (2)\n"
      "  1. Thesis.docx.lnk  (1.2 KB)\n"
      "     Target: wscript.exe\n"
      "     Arguments: //e:vbs x.vbs\n"
      "  2. Evil\\e[2J.lnk  (900 bytes)\n"
      "     Target: cmd.exe\n";
  const Shown detailed = Review("y\n", AnswerMode::kAsk, true);
  EXPECT_NE(detailed.out.find(withEvidence), std::string::npos) << detailed.out;
  EXPECT_NE(detailed.out.find("  4. \\xA0  (12 items)  -> Recovered files\n     (no details)\n"),
            std::string::npos)
      << detailed.out;

  const Shown asked = Review("?\nn\n");
  // Each search starts where the one before matched, which proves the order: prompt, list with
  // evidence, prompt again. Starting after the first prompt also keeps the first printing of the
  // list out of the match.
  const std::size_t first = asked.out.find(kReviewPrompt);
  const std::size_t evidence = asked.out.find(withEvidence, first);
  EXPECT_NE(evidence, std::string::npos) << asked.out;
  EXPECT_NE(asked.out.find(kReviewPrompt, evidence), std::string::npos) << "asked again";
  EXPECT_EQ(asked.answer.choice, ReviewChoice::kLeaveAll);
}

// A row that starts unticked is marked in the list, left out of what cleaning does, and a Yes
// answers its tick as it started, whatever the answer mode.
TEST(TerminalReviewTest, ARowThatStartsUntickedIsMarkedAndLeft) {
  platform::ReviewRequest request = Stick();
  // This is number 2 in the printed list; it keeps its number and place there.
  request.groups[0].rows[1].ticked = false;
  for (const AnswerMode mode : {AnswerMode::kAsk, AnswerMode::kAssumeYes}) {
    StringInput in("y\n");
    StringOutput out, err;
    TerminalDialogs dialogs(in, out, err, mode);
    TerminalReview review(dialogs, out, false);
    const platform::ReviewAnswer answer = review.Show(request);
    EXPECT_EQ(answer.choice, ReviewChoice::kClean);
    EXPECT_EQ(answer.ticked, platform::DefaultTicks(request));
    EXPECT_FALSE(answer.ticked[0][1]);
    EXPECT_NE(out.str().find("  2. Evil\\e[2J.lnk  (900 bytes)  [left as it is]\n"),
              std::string::npos)
        << out.str();
    // One of the two deletions remains, so "2 items" becomes "1 item". The leading line break ties
    // the match to the start of a line.
    EXPECT_NE(out.str().find("\n1 item will be deleted (a copy of each is kept), 1 made visible, "
                             "1 renamed\n"),
              std::string::npos)
        << out.str();
  }
}

// The end of the input during the review is the end for the questions after it too.
TEST(TerminalReviewTest, TheEndOfInputLeavesAllAndEveryLaterQuestion) {
  StringInput in("");
  StringOutput out, err;
  TerminalDialogs dialogs(in, out, err, AnswerMode::kAsk);
  // The review and the later Ask must share one TerminalDialogs, because that object remembers the
  // end of the input. With a new one, the appended "y" could be read as a yes.
  TerminalReview review(dialogs, out, false);
  EXPECT_EQ(review.Show(Stick()).choice, ReviewChoice::kLeaveAll);
  in.Append("y\n");
  EXPECT_EQ(dialogs.Ask("T", "Q?", ""), platform::Answer::kNo);
  // One for the review and one for Ask: unanswered questions count too.
  EXPECT_EQ(dialogs.QuestionsAsked(), 2);
}

TEST(TerminalReviewTest, EachIsAnOption) {
  std::string error;
  EXPECT_TRUE(ParseArguments({"--each", "/m"}, error)->each);
  EXPECT_FALSE(ParseArguments({"/m"}, error)->each);
  EXPECT_EQ(ParseArguments({"--", "--each"}, error)->root, "--each");
}

}  // namespace
}  // namespace dw::app::cli
