#include "scan/command_line_names.h"

#include <gtest/gtest.h>

namespace dw::scan {
namespace {

using Names = std::vector<std::string>;

TEST(CommandLineNames, ReadsWordsAsCmdDoes) {
  const struct {
    const char* arguments;
    Names names;
  } cases[] = {
      // Quotes group and vanish; "&" ends a word; switches are left out.
      {R"(/c start helper.vbe&start Report" ".docx&exit)",
       {"start", "helper.vbe", "start", "Report .docx", "exit"}},
      {R"(/c start My" "Holiday" "Photos&exit)", {"start", "My Holiday Photos", "exit"}},
      // cmd reads its input from the file after "<"; "/RCmD" is a switch glued to a word.
      {"/RCmD<qjM.chK&&exit", {"qjM.chK", "exit"}},
      {"a|b>c <d", {"a", "b", "c", "d"}},
      // "^" takes the next character as it is, here an "&" that then ends nothing.
      {"start a^&b.vbe", {"start", "a&b.vbe"}},
      // rundll32's "library,entry": the whole word and its pieces.
      {"~$WQWQ.FAT32,_ldr@16 desktop.ini RET TLB",
       {"~$WQWQ.FAT32,_ldr@16", "~$WQWQ.FAT32", "_ldr@16", "desktop.ini", "RET", "TLB"}},
      // Script hosts' quoting.
      {"-File ('x.ps1')", {"-File", "('x.ps1')", "x.ps1"}},
      {"\t\r\n", {}},
      {"", {}},
      {"\"\"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesInCommandLine(c.arguments), c.names) << c.arguments;
}

TEST(CommandLineNames, ReadsAQuotedCommandAfterASwitchAgainWithoutItsQuotes) {
  // One word as quoted, and again as cmd runs it.
  EXPECT_EQ(NamesInCommandLine(R"(/q /c "RECYCLER.BIN\files\AvastSvc.exe")"),
            (Names{R"(RECYCLER.BIN\files\AvastSvc.exe)", R"(RECYCLER.BIN\files\AvastSvc.exe)"}));
  EXPECT_EQ(NamesInCommandLine(R"(/C "start x.vbe & start "y z.docx"")"),
            (Names{"start x.vbe & start y", "z.docx", "start", "x.vbe", "start", "y z.docx"}));
  EXPECT_EQ(NamesInCommandLine(R"(/k "a.bat)"), (Names{"a.bat", "a.bat"}));
  // Not a switch: a path with "/c" inside, or the switch not followed by a quote.
  EXPECT_EQ(NamesInCommandLine(R"(x/c "a b")"), (Names{"x/c", "a b"}));
  EXPECT_EQ(NamesInCommandLine(R"(/c"a b")"), Names{});
}

TEST(CommandLineNames, KnowsTheInterpretersWormsStartInAnyFolderAndCase) {
  for (const char* path :
       {"C:\\Windows\\System32\\cmd.exe", "%windir%\\system32\\CMD.EXE", "cmd", "wscript.exe",
        "C:/Windows/SysWOW64/cscript.exe", "RUNDLL32.EXE", "regsvr32", "msiexec.exe", "mshta.exe",
        "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", "pwsh", "\"cmd.exe\" "}) {
    EXPECT_TRUE(IsCommandInterpreter(path)) << path;
  }
  for (const char* path : {"C:\\Windows\\explorer.exe", "cmd.exe.lnk", "mycmd.exe", "cmd.com",
                           "C:\\cmd.exe\\tool.exe", "", "My Computer"}) {
    EXPECT_FALSE(IsCommandInterpreter(path)) << path;
  }
}

TEST(CommandLineNames, FindsThePathBelowTheRootWhateverTheDriveLetter) {
  using Parts = std::vector<std::string_view>;
  const struct {
    const char* path;
    Parts parts;
  } cases[] = {
      {R"(E:\rootdir\x817994.vbs)", {"rootdir", "x817994.vbs"}},
      {R"(z:rootdir\x.vbs)", {"rootdir", "x.vbs"}},
      {R"(\rootdir\x.vbs)", {"rootdir", "x.vbs"}},
      {R"(RECYCLER.BIN/files\\x.exe)", {"RECYCLER.BIN", "files", "x.exe"}},
      {R"(.\a\.\b\..\c.exe)", {"a", "c.exe"}},
      {R"("helper.vbe" )", {"helper.vbe"}},
      {"Report .docx", {"Report .docx"}},
      {R"(E:\)", {}},
      {R"(..\x.exe)", {}},
      {R"(a\..\..\x.exe)", {}},
      {R"(\\server\share\x.exe)", {}},
      {R"(\\?\E:\x.exe)", {}},
      {R"(//B)", {}},
      {R"(%TEMP%\x.exe)", {}},
      {"http://example.com/x", {}},
      {"vbscript:Execute", {}},
      {"x.txt:stream", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PartsBelowRoot(c.path), c.parts) << c.path;
}

}  // namespace
}  // namespace dw::scan
