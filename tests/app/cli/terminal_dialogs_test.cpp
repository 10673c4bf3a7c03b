/*
 * Checks how command-line words become an answer mode and a root, and how the terminal dialogs
 * turn typed lines into answers. The dialog tests feed a StringInput and compare the text in two
 * StringOutputs, one for questions and messages, one for failure reports. A dialog keeps state
 * between questions, namely its place in the input, whether that has ended and how many questions
 * were asked, so the order of calls within a test matters.
 */
#include "app/cli/terminal_dialogs.h"

#include <gtest/gtest.h>

#include "app/cli/cli_arguments.h"
#include "app/cli/terminal_text_io.h"

namespace dw::app::cli {
namespace {

using platform::Answer;

TEST(CliArgumentsTest, ParsesTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool valid;
    AnswerMode mode;
    std::string root;
  };
  // Options may stand before or after the root, and "--" lets a root start with a dash. In the
  // refused rows mode and root are fillers: the loop moves on before it would compare them.
  const Case cases[] = {
      {{"/media/stick"}, true, AnswerMode::kAsk, "/media/stick"},
      {{"--assume-yes", "/m"}, true, AnswerMode::kAssumeYes, "/m"},
      {{"/m", "--assume-no"}, true, AnswerMode::kAssumeNo, "/m"},
      {{"--", "-odd-name"}, true, AnswerMode::kAsk, "-odd-name"},
      {{}, false, AnswerMode::kAsk, ""},
      {{"--assume-yes", "--assume-no", "/m"}, false, AnswerMode::kAsk, ""},
      {{"/a", "/b"}, false, AnswerMode::kAsk, ""},
      {{"--force", "/m"}, false, AnswerMode::kAsk, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto parsed = ParseArguments(c.args, error);
    ASSERT_EQ(parsed.has_value(), c.valid) << ::testing::PrintToString(c.args);
    if (!parsed) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(parsed->mode, c.mode);
    EXPECT_EQ(parsed->root, c.root);
  }
  std::string error;
  EXPECT_TRUE(ParseArguments({"--help"}, error)->help);
  EXPECT_TRUE(ParseArguments({"--details", "/m"}, error)->details);
  EXPECT_FALSE(ParseArguments({"/m"}, error)->details);
  EXPECT_EQ(ParseArguments({"--", "--details"}, error)->root, "--details");
}

// What cannot be undone asks with No as the default, and says so in the prompt; a removal for
// good is answered by a person only, never by --assume-yes.
TEST(TerminalDialogsTest, AQuestionWithNoAsItsDefault) {
  struct Case {
    AnswerMode mode;
    const char* input;
    Answer answer;
    Answer forGood;
  };
  // Each row goes through both questions. In the kAssumeYes row AskForGood gives No although a "y"
  // is waiting, so neither the mode nor piped input can approve a removal for good.
  const Case cases[] = {
      {AnswerMode::kAsk, "\n", Answer::kNo, Answer::kNo},
      {AnswerMode::kAsk, "y\n", Answer::kYes, Answer::kYes},
      {AnswerMode::kAsk, "", Answer::kNo, Answer::kNo},
      {AnswerMode::kAssumeYes, "y\n", Answer::kYes, Answer::kNo},
      {AnswerMode::kAssumeNo, "y\n", Answer::kNo, Answer::kNo},
  };
  for (const Case& c : cases) {
    StringInput in(c.input);
    StringOutput out, err;
    TerminalDialogs dialogs(in, out, err, c.mode);
    EXPECT_EQ(dialogs.AskNoByDefault("T ", "Restore it anyway?"), c.answer) << c.input;
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves open what follows the prompt.
    EXPECT_EQ(out.str().rfind("T : Restore it anyway? [y/N] ", 0), 0u) << out.str();
    StringInput again(c.input);
    StringOutput forGoodOut;
    TerminalDialogs forGood(again, forGoodOut, err, c.mode);
    EXPECT_EQ(forGood.AskForGood("T ", "Remove it anyway, for good?"), c.forGood) << c.input;
    EXPECT_EQ(forGoodOut.str().rfind("T : Remove it anyway, for good? [y/N] ", 0), 0u)
        << forGoodOut.str();
  }
}

TEST(TerminalDialogsTest, ReadsAnswersAndTakesTheEndOfInputAsNoForGood) {
  // Q1 takes the empty line, Q2 takes "maybe" and then " YES ", which counts despite its spaces
  // and capitals, and Q3 takes "n". Nothing is left for Q4.
  StringInput in("\nmaybe\n YES \nn\n");
  StringOutput out, err;
  TerminalDialogs dialogs(in, out, err, AnswerMode::kAsk);

  EXPECT_EQ(dialogs.Ask("T ", "Q1 ?", ""), Answer::kYes);  // empty: the default button
  EXPECT_EQ(dialogs.Ask("T ", "Q2 ?", ""), Answer::kYes);  // asked again after "maybe"
  EXPECT_EQ(dialogs.Ask("T ", "Q3 ?", ""), Answer::kNo);
  EXPECT_EQ(dialogs.Ask("T ", "Q4 ?", ""), Answer::kNo);  // input ended
  in.Append("y\n");  // input that shows up later is not read any more
  EXPECT_EQ(dialogs.Ask("T ", "Q5 ?", ""), Answer::kNo);

  EXPECT_EQ(out.str(),
            "T : Q1 ? [Y/n] T : Q2 ? [Y/n] Answer y, n or ?\nT : Q2 ? [Y/n] T : Q3 ? [Y/n] "
            "T : Q4 ? [Y/n] n\n"
            "T : Q5 ? [Y/n] n\n");
  // Q2 was prompted twice but counts once; Q4 and Q5 count although nobody answered them.
  EXPECT_EQ(dialogs.QuestionsAsked(), 5);
  EXPECT_TRUE(err.str().empty());
}

TEST(TerminalDialogsTest, AssumedAnswersArePrintedWithTheirQuestion) {
  StringInput in;
  StringOutput out, err;
  TerminalDialogs yes(in, out, err, AnswerMode::kAssumeYes);
  TerminalDialogs no(in, out, err, AnswerMode::kAssumeNo);
  EXPECT_EQ(yes.Ask("T ", "Q ?", ""), Answer::kYes);
  EXPECT_EQ(no.Ask("T ", "Q ?", ""), Answer::kNo);
  EXPECT_EQ(out.str(), "T : Q ? [Y/n] y\nT : Q ? [Y/n] n\n");
}

TEST(TerminalDialogsTest, FailureReportsGoToTheErrorStreamAsLines) {
  StringInput in;
  StringOutput out, err;
  TerminalDialogs dialogs(in, out, err, AnswerMode::kAsk);
  dialogs.ShowFailureReport("Permission denied\r\nin X at line 232\r\rPlease email");
  // CR LF becomes one line break and each lone CR another, so "\r\r" leaves an empty line.
  EXPECT_EQ(err.str(), "Application Error: Permission denied\nin X at line 232\n\nPlease email\n");
  EXPECT_TRUE(out.str().empty());
}

TEST(TerminalDialogsTest, DetailsArePrintedIndentedOnRequestAndBeforeEachPromptWithTheOption) {
  const std::string details = "Path: E:\\x.exe\nSize: 3 bytes\n";
  // The fifth constructor argument, true below, echoes typed lines as they were read: " ? " keeps
  // its spaces in the output though it works as "?".
  StringInput in("?\n ? \nn\n?\n");
  StringOutput out, err;
  TerminalDialogs asked(in, out, err, AnswerMode::kAsk, true);
  EXPECT_EQ(asked.Ask("T ", "Q ?", details), Answer::kNo);
  EXPECT_EQ(asked.Ask("T ", "R ?", ""), Answer::kNo);  // "?" then the input ends
  EXPECT_EQ(out.str(),
            "T : Q ? [Y/n] ?\n    Path: E:\\x.exe\n    Size: 3 bytes\n"
            "T : Q ? [Y/n]  ? \n    Path: E:\\x.exe\n    Size: 3 bytes\n"
            "T : Q ? [Y/n] n\n"
            "T : R ? [Y/n] ?\n    (no details)\nT : R ? [Y/n] n\n");

  StringOutput shown;
  // The sixth argument prints the details ahead of the prompt. The used-up input does not matter,
  // since the mode answers.
  TerminalDialogs assumed(in, shown, err, AnswerMode::kAssumeNo, false, true);
  EXPECT_EQ(assumed.Ask("T ", "Q ?", details), Answer::kNo);
  EXPECT_EQ(shown.str(), "    Path: E:\\x.exe\n    Size: 3 bytes\nT : Q ? [Y/n] n\n");
}

// Everything a name can reach is printed escaped: the question, the details, the echoed
// answer, messages and failure reports.
TEST(TerminalDialogsTest, HostileTextIsShownEscapedEverywhere) {
  // ESC and 0x9b start terminal control sequences and CR goes back to the start of the line.
  // Printed raw, this name could wipe the question and write a false result over it.
  const std::string name = "E:\\a\x1b[2K\rVIRUS FILE REMOVER : ok\a\b\x9b.exe";
  const std::string shown = "E:\\a\\e[2K\\rVIRUS FILE REMOVER : ok\\a\\b\\x9b.exe";
  // The first line ends in "y" but begins with a cursor-up sequence, so it is no yes: the hint
  // follows and the question is asked again.
  StringInput in("\x1b[1Ay\nn\n");
  StringOutput out, err;
  TerminalDialogs dialogs(in, out, err, AnswerMode::kAsk, true, true);
  EXPECT_EQ(dialogs.Ask("T\x1b", "Malicious file " + name + " found ?",
                        "Path: " + name + "\nContents:\n  a\rb\n"),
            Answer::kNo);
  // A message box breaks lines at CR and LF; everything else is escaped.
  dialogs.ShowMessage("\x07", "Removed \x1b[2K\x9b\r\nnext");
  dialogs.ShowFailureReport("Bad \x1b]0;x\a\r\nin X");
  EXPECT_EQ(out.str(), "    Path: " + shown + "\n    Contents:\n      a\\rb\n" +
                           "T\\e: Malicious file " + shown + " found ? [Y/n] \\e[1Ay\n" +
                           kAnswerHint + "\n" + "T\\e: Malicious file " + shown +
                           " found ? [Y/n] n\n" + "\\a: Removed \\e[2K\\x9b\nnext\n");
  EXPECT_EQ(err.str(), "Application Error: Bad \\e]0;x\\a\nin X\n");
}

}  // namespace
}  // namespace dw::app::cli
