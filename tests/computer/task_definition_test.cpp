/*
 * Checks that ReadTaskActions gives the command and arguments of each Exec action in a task's XML,
 * whatever the encoding, and an empty list for broken input.
 */
#include "computer/task_definition.h"

#include <gtest/gtest.h>

#include <string>

namespace dw::computer {
namespace {

// Little-endian UTF-16: the byte order mark, then each character followed by a zero byte, which
// holds for ASCII only.
std::string Utf16WithMark(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

TEST(TaskDefinitionTest, ReadsEveryExecActionAsTheSchedulerWritesIt) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Task><Actions Context=\"Author\">\r\n"
      "<Exec>\r\n  <Command>\"%APPDATA%\\sys\\run.cmd\"</Command>\r\n</Exec>\r\n"
      "<ComHandler><ClassId>{0}</ClassId></ComHandler>\r\n"
      "<Exec><Command>wscript.exe</Command><Arguments>//B &quot;C:\\a &amp; b\\x.vbs&quot; "
      "&#x41;&#66;</Arguments><WorkingDirectory>C:\\</WorkingDirectory></Exec>"
      "</Actions></Task>";
  // The declaration says UTF-16 in all three, so the bytes must decide the encoding. The
  // ComHandler gives no action, and &#x41;&#66; becomes AB.
  for (const std::string& bytes : {Utf16WithMark(xml), xml, "\xEF\xBB\xBF" + xml}) {
    const std::vector<TaskAction> actions = ReadTaskActions(bytes);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].command, "\"%APPDATA%\\sys\\run.cmd\"");
    EXPECT_EQ(actions[0].arguments, "");
    EXPECT_EQ(actions[1].command, "wscript.exe");
    EXPECT_EQ(actions[1].arguments, "//B \"C:\\a & b\\x.vbs\" AB");
  }
}

TEST(TaskDefinitionTest, GivesNothingForWhatIsNoTask) {
  // Covers XML cut off midway and an empty command; the explicit length keeps the string that
  // starts with a zero byte from being empty.
  for (const std::string& bytes :
       {std::string(), std::string("\xFF\xFE"), std::string("<Exec><Command>x.exe"),
        std::string("<Exec><Command/></Exec>"), std::string("\x00\x01\x02", 3),
        Utf16WithMark("<Exec><Command>a</Command></Exe")}) {
    EXPECT_TRUE(ReadTaskActions(bytes).empty());
  }
}

}  // namespace
}  // namespace dw::computer
