/*
 * Checks which files LaunchesOf says a command line would launch, in what order and in what way.
 * Tables pair a program and its arguments with the expected list, and CheckAll compares them row
 * by row. The stream and equality operators let GoogleTest compare those lists and print them when
 * they differ. The last test puts bare program paths to IsLaunchingProgram and ProgramName
 * instead.
 */
#include "scan/readers/command_line_launches.h"

#include <gtest/gtest.h>

#include <ostream>

namespace dw::scan {

// Has to stay outside the unnamed namespace below: GoogleTest finds it by argument-dependent
// lookup, which does not search there, and a failed list would then print as raw bytes.
std::ostream& operator<<(std::ostream& out, const Launch& launch) {
  // Whatever is neither kRun nor kStart prints as "open ", so a new kind needs its own branch here
  // to be told apart in a failure.
  const char* kind = launch.kind == LaunchKind::kRun     ? "run "
                     : launch.kind == LaunchKind::kStart ? "start "
                                                         : "open ";
  return out << kind << launch.name;
}

// std::vector applies this element by element, so the order and the number of launches must match
// too. A further field in Launch would go unchecked until it is compared here.
bool operator==(const Launch& a, const Launch& b) {
  return a.name == b.name && a.kind == b.kind;
}

namespace {

using Launches = std::vector<Launch>;
// A file that is executed directly or by its interpreter: "wscript v.vbs" gives v.vbs, not
// wscript.
constexpr LaunchKind kRun = LaunchKind::kRun;
// A file handed over to be opened by its type, as by start, Start-Process or ShellExecute.
constexpr LaunchKind kStart = LaunchKind::kStart;
// A file that is merely passed along, such as redirected input or an argument of the launched
// program.
constexpr LaunchKind kOpen = LaunchKind::kOpen;

struct Case {
  const char* program;
  const char* arguments;
  // Repeats are kept: a for loop over two names whose body starts and then runs each one expects
  // four entries, both for the first name before both for the second. An empty list asserts that
  // nothing is launched.
  Launches launches;
};

// N is deduced from the table, so rows can be added without keeping a count.
template <std::size_t N>
void CheckAll(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    // EXPECT_EQ lets the remaining rows run after a mismatch. The command line is added to the
    // message because the reported source line is the same for every row.
    EXPECT_EQ(LaunchesOf(c.program, c.arguments), c.launches) << c.program << " " << c.arguments;
  }
}

TEST(CommandLineLaunches, InputIsRunOnlyWhenCmdItselfReadsIt) {
  // Input counts as run when the program reading it takes commands from it. In "type rt.lo|c^Md"
  // the caret drops out, leaving cMd, which reads rt.lo as its commands. In "cmd /c x.bat <f" the
  // inner cmd already has a command, so f is only opened, and find merely searches its input.
  const Case cases[] = {
      {"cmd.exe",
       "/c start helper.vbe <Report.docx",
       {{"helper.vbe", kStart}, {"Report.docx", kOpen}}},
      {"cmd.exe", "/RCmD<qjM.chK&&exit", {{"qjM.chK", kRun}}},
      {"cmd", "/c type rt.lo|c^Md", {{"rt.lo", kRun}}},
      {"cmd", "/c type a.txt b.txt | cmd.exe", {{"a.txt", kRun}, {"b.txt", kRun}}},
      {"cmd", "/c cmd < f", {{"f", kRun}}},
      {"cmd", "/c cmd /k <f", {{"f", kRun}}},
      {"cmd", "/c cmd /c x.bat <f", {{"x.bat", kRun}, {"f", kOpen}}},
      {"cmd", "/c notepad <list.txt >out.txt", {{"notepad", kRun}, {"list.txt", kOpen}}},
      {"cmd", "/c type notes.txt|find \"x\"", {}},
      {"cmd", "/c echo start e.vbs|cmd", {{"e.vbs", kStart}}},
      {"cmd", "/c type x.ps1|powershell -", {{"x.ps1", kRun}}},
      {"cmd", "/c type x.ps1|powershell -c echo", {}},
      {"cmd", "/c powershell <x.ps1", {{"x.ps1", kRun}}},
  };
  CheckAll(cases);
}

TEST(CommandLineLaunches, ReadsCmdsGrammar) {
  // In "set w=x.vbs&start %w%" the name stays %w%, because the whole line is expanded before set
  // runs; an inner cmd /c reads its line later and sees the value. Folders add up relative to the
  // root: after "cd /d E:\a\b" and "cd..", c.js becomes a\c.js, and "cd\" then leaves d.js bare. A
  // folder that cannot be resolved, such as %temp%, adds nothing to the name.
  const Case cases[] = {
      // Quotes group and vanish; "^" takes the next character; & && || split commands.
      {"cmd",
       R"(/c start helper.vbe&start Report" ".docx&exit)",
       {{"helper.vbe", kStart}, {"Report .docx", kStart}}},
      {"cmd", "/c s^ta^rt a^&b.vbe || exit", {{"a&b.vbe", kStart}}},
      {"cmd", "/c x.vbs && y.bat 2>&1 >nul", {{"x.vbs", kRun}, {"y.bat", kRun}}},
      {"cmd", "/c >nul 2>&1 start x.vbs", {{"x.vbs", kStart}}},
      // Switches glued or apart, a quoted command stripped of its first and last quote.
      {"cmd",
       R"(/q/d /C "start x.vbe & start "y z.docx"")",
       {{"x.vbe", kStart}, {"y z.docx", kStart}}},
      {"%ComSpec%",
       R"(/q /c "RECYCLER.BIN\files\AvastSvc.exe")",
       {{R"(RECYCLER.BIN\files\AvastSvc.exe)", kRun}}},
      {R"(C:\WINDOWS\system32\CMD.EXE)", "/K START X.VBS", {{"X.VBS", kStart}}},
      // if, else, for, call, parentheses.
      {"cmd", "/c if exist x.vbs start x.vbs", {{"x.vbs", kStart}}},
      {"cmd",
       "/c if /i not \"%a%\"==\"b\" (start a.vbs) else (start b.vbs)",
       {{"a.vbs", kStart}, {"b.vbs", kStart}}},
      {"cmd", "/c if 1 EQU 1 call w.bat", {{"w.bat", kRun}}},
      {"cmd", "/c for /f \"delims=\" %i in ('dir /b') do start v.js", {{"v.js", kStart}}},
      {"cmd",
       "/c for %a in (x.vbs \"y z.js\") do (start %a & wscript %a) & exit",
       {{"x.vbs", kStart}, {"x.vbs", kRun}, {"y z.js", kStart}, {"y z.js", kRun}}},
      {"cmd", "/c for %a in (*.vbs) do start %a", {{"%a", kStart}}},
      // A loop's command that is an "if" with groups holds its "&" and its "else" part.
      {"cmd",
       "/c for %i in (1) do for %i in (1) do if exist a (start x.js&exit) else (start y.js)",
       {{"x.js", kStart}, {"y.js", kStart}}},
      {"cmd", "/c ((start a.vbs) & (start b.vbs))", {{"a.vbs", kStart}, {"b.vbs", kStart}}},
      {"cmd", "/c @echo off & rem start x.vbs", {}},
      // set, %var% (expanded when a cmd reads its line) and delayed !var!.
      {"cmd", R"(/v:on /c "set w=WinSvc.js&&start wscript //B !w!")", {{"WinSvc.js", kRun}}},
      {"cmd", R"(/c set "w=a b.vbs"&cmd /c start "" "%w%")", {{"a b.vbs", kStart}}},
      {"cmd", "/c set w=x.vbs&start %w%", {{"%w%", kStart}}},
      // cd, pushd and popd move where the names are.
      {"cmd",
       "/c cd WinCache&start upd.exe&cd ..&start x.vbs",
       {{R"(WinCache\upd.exe)", kStart}, {"x.vbs", kStart}}},
      {"cmd",
       R"(/c cd /d E:\a\b & cd.. & start c.js & cd\ & d.js)",
       {{R"(a\c.js)", kStart}, {"d.js", kRun}}},
      {"cmd",
       "/c pushd \"Sys Data\"&start t.exe&popd&start r.exe",
       {{R"(Sys Data\t.exe)", kStart}, {"r.exe", kStart}}},
      {"cmd", "/c cd %temp% & start t.exe", {{"t.exe", kStart}}},
      // Five levels of cmd.
      {"cmd", "/c cmd /c cmd.exe /c \"cmd /c cmd /c start a.vbs\"", {{"a.vbs", kStart}}},
  };
  CheckAll(cases);
}

TEST(CommandLineLaunches, ReadsStartsTitleAndSwitches) {
  // The values of /affinity and /node must be skipped along with their switches, or 0x3 would be
  // taken for the program. The folder after /d, glued or apart, is put before the name. A quoted
  // first word is a title when a program follows, yet a lone "x.vbs" is expected as the launch
  // itself.
  const Case cases[] = {
      {"cmd", R"(/c start "" "x.vbs" arg)", {{"x.vbs", kStart}, {"arg", kOpen}}},
      {"cmd", R"(/c start "T" /min x.vbs)", {{"x.vbs", kStart}}},
      {"cmd", R"(/c start /b /wait /affinity 0x3 /node 1 /high x.vbs)", {{"x.vbs", kStart}}},
      {"cmd", R"(/c start /d "SysData" svc.exe)", {{R"(SysData\svc.exe)", kStart}}},
      {"cmd", R"(/c start /dSysData svc.exe)", {{R"(SysData\svc.exe)", kStart}}},
      {"cmd", R"(/c start "x.vbs")", {{"x.vbs", kStart}}},
      {"cmd", R"(/c start "" wscript //B "a b.vbs" c)", {{"a b.vbs", kRun}}},
      {"cmd", "/c start Report.docx", {{"Report.docx", kStart}}},
      {"cmd", "/c start explorer Photos", {{"Photos", kOpen}}},
  };
  CheckAll(cases);
}

TEST(CommandLineLaunches, ReadsScriptHostsAndMshtaBodies) {
  // The longer raw-string delimiter is needed where a body contains a parenthesis followed by a
  // quote, as in close()", which would end a plain raw string early. Commands inside a script body
  // are read in turn: Run('cmd /c start x.js',0) leads through cmd to x.js as kStart.
  const Case cases[] = {
      {"wscript.exe", "//E:vbscript //B /nologo x.txt a b", {{"x.txt", kRun}}},
      {"cscript", "\"my script.js\"", {{"my script.js", kRun}}},
      {"mshta.exe", "x.hta", {{"x.hta", kRun}}},
      {"mshta",
       R"-(vbscript:Execute("CreateObject(""WScript.Shell"").Run ""wscript //B LibSys.vbs"",0:close"))-",
       {{"LibSys.vbs", kRun}}},
      {"mshta",
       R"-("javascript:a=new ActiveXObject('WScript.Shell');a.Run('cmd /c start x.js',0);close()")-",
       {{"x.js", kStart}}},
      {"mshta",
       R"-(vbscript:CreateObject("Shell.Application").ShellExecute("y.vbe","","","open",0)(close))-",
       {{"y.vbe", kStart}}},
      {"mshta",
       R"-(javascript:new ActiveXObject("WScript.Shell").Exec("z.exe");)-",
       {{"z.exe", kRun}}},
      {"rundll32.exe",
       R"-(javascript:"\..\mshtml,RunHTMLApplication ";new%20ActiveXObject("WScript.Shell").Run("w.vbs");)-",
       {{"w.vbs", kStart}}},
  };
  CheckAll(cases);
}

TEST(CommandLineLaunches, ReadsPowerShell) {
  // Variables are followed through assignment and joining: $a becomes LibSys.vbs, $b copies it,
  // and each use yields its own launch, hence two equal entries. Assignments and Write-Host alone
  // yield none.
  const Case cases[] = {
      {"powershell", "gc x.ps1|iex", {{"x.ps1", kRun}}},
      {"powershell",
       "-nop -w hidden -c \"Get-Content -Raw x.ps1 | Invoke-Expression\"",
       {{"x.ps1", kRun}}},
      {"pwsh", "-c \"iex (gc 'y.ps1' -raw); iex ('& z.ps1')\"", {{"y.ps1", kRun}, {"z.ps1", kRun}}},
      {"powershell", "-ExecutionPolicy Bypass -File \"a b.ps1\" arg", {{"a b.ps1", kRun}}},
      {"powershell", "-c \"& '.\\x.ps1'; . .\\y.ps1\"", {{".\\x.ps1", kRun}, {".\\y.ps1", kRun}}},
      {"powershell",
       "Start-Process -FilePath wscript -ArgumentList '//B v.vbs'",
       {{"v.vbs", kRun}}},
      {"powershell", "saps Report.docx", {{"Report.docx", kStart}}},
      // "start-process x.vbs" base64 of UTF-16LE.
      {"powershell",
       "-enc cwB0AGEAcgB0AC0AcAByAG8AYwBlAHMAcwAgAHgALgB2AGIAcwA=",
       {{"x.vbs", kStart}}},
      {"powershell",
       "-c \"(New-Object -ComObject WScript.Shell).Run('wscript q.vbs')\"",
       {{"q.vbs", kRun}}},
      {"powershell", "-c \"cmd /c start w.vbs\"", {{"w.vbs", kStart}}},
      {"powershell", "-c \"Write-Host hello; $a = 1\"", {}},
      {"powershell",
       "-c \"$a = 'Lib' + 'Sys.vbs'; $b=$a; Start-Process wscript $b; & $a\"",
       {{"LibSys.vbs", kRun}, {"LibSys.vbs", kRun}}},
  };
  CheckAll(cases);
}

TEST(CommandLineLaunches, ReadsTheProgramsThatRunAFileGivenToThem) {
  // For rundll32 the library comes first as kRun, then the file its export acts on; with an export
  // not known to do so, as in the _ldr@16 row, the arguments are left out. In forfiles, 0x22
  // stands for a quote, so "start 0x220x22 @file" reads as start with an empty title, and @file
  // becomes WinUpd.vbe.
  const Case cases[] = {
      {"cmd", "/c msiexec /q/i x.msi", {{"x.msi", kRun}}},
      {"msiexec", "-i \"a b.msi\" /qn", {{"a b.msi", kRun}}},
      {"rundll32",
       "shell32.dll,ShellExec_RunDLL x.vbs",
       {{"shell32.dll", kRun}, {"x.vbs", kStart}}},
      {"rundll32",
       "SHELL32.DLL,ShellExec_RunDLLA wscript x.vbs",
       {{"SHELL32.DLL", kRun}, {"x.vbs", kRun}}},
      {"rundll32", "url.dll,FileProtocolHandler x.exe", {{"url.dll", kRun}, {"x.exe", kStart}}},
      {"rundll32", "url.dll,OpenURL y.hta", {{"url.dll", kRun}, {"y.hta", kStart}}},
      {"rundll32", "zipfldr.dll,RouteTheCall z.exe", {{"zipfldr.dll", kRun}, {"z.exe", kStart}}},
      {"rundll32",
       "advpack.dll,LaunchINFSection a.inf,DefaultInstall_SingleUser,1,",
       {{"advpack.dll", kRun}, {"a.inf", kRun}}},
      {"rundll32", "ieadvpack.dll,RegisterOCX b.exe", {{"ieadvpack.dll", kRun}, {"b.exe", kRun}}},
      {"rundll32", "shell32.dll,Control_RunDLL c.cpl", {{"shell32.dll", kRun}, {"c.cpl", kRun}}},
      {"rundll32", "pcwutl.dll,LaunchApplication d.exe", {{"pcwutl.dll", kRun}, {"d.exe", kRun}}},
      {"rundll32",
       "setupapi.dll,InstallHinfSection DefaultInstall 128 e.inf",
       {{"setupapi.dll", kRun}, {"e.inf", kRun}}},
      {"rundll32", "~$WQWQ.FAT32,_ldr@16 desktop.ini RET TLB", {{"~$WQWQ.FAT32", kRun}}},
      {"regsvr32", "/s /n /u /i:x.sct scrobj.dll", {{"x.sct", kRun}, {"scrobj.dll", kRun}}},
      {"regsvr32.exe", "lib.dll", {{"lib.dll", kRun}}},
      {"forfiles.exe",
       R"(/p . /m WinUpd.vbe /c "cmd /c start 0x220x22 @file")",
       {{"WinUpd.vbe", kStart}}},
      {"forfiles", R"(/P Sys /M a.js /C "wscript @path")", {{R"(\Sys\a.js)", kRun}}},
      {"pcalua.exe", "-a x.exe -c arg", {{"x.exe", kRun}, {"arg", kOpen}}},
      {"pcalua", "-a cmd.exe -c \"/c start y.vbs\"", {{"y.vbs", kStart}}},
      {"wmic", "process call create \"wscript //B x.vbs\"", {{"x.vbs", kRun}}},
      {"wmic.exe", "/node:. process call create y.exe", {{"y.exe", kRun}}},
      {"conhost", "--headless cmd /c start x.vbs", {{"x.vbs", kStart}}},
      {"conhost.exe", "0xffffffff -ForceV1 z.bat", {{"z.bat", kRun}}},
      {"cmstp", "/s /ns x.inf", {{"x.inf", kRun}}},
      {"scriptrunner", "-appvscript w.cmd", {{"w.cmd", kRun}}},
      {"schtasks", "/create /sc onlogon /tn x /tr \"wscript v.vbs\"", {{"v.vbs", kRun}}},
      {"syncappvpublishingserver", "\"n; Start-Process s.vbs\"", {{"s.vbs", kStart}}},
      {"explorer", "Photos", {{"Photos", kOpen}}},
      {"explorer.exe", "/root,x.exe", {{"x.exe", kStart}}},
      {"explorer.exe", "/select,x.exe", {{"x.exe", kOpen}}},
      {"notepad.exe", "x.txt", {}},
  };
  CheckAll(cases);
}

TEST(CommandLineLaunches, KnowsItsProgramsInAnyFolderAndCase) {
  // Quotes, trailing blanks, a trailing dot, either slash and a missing .exe must not hide a
  // program.
  for (const char* path : {R"(C:\Windows\System32\cmd.exe)", "%ComSpec%", "CMD", "\"cmd.exe\" ",
                           "C:/Windows/SysWOW64/cscript.exe", "RUNDLL32.EXE", "forfiles",
                           R"(C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe)", "pwsh",
                           "mshta.exe.", "pcalua", "wmic.exe", "conhost"}) {
    EXPECT_TRUE(IsLaunchingProgram(path)) << path;
  }
  // Only the last path component counts, so a folder called cmd.exe does not matter. Explorer is
  // refused here although LaunchesOf does read its arguments, so the two functions cover different
  // sets of programs.
  for (const char* path : {"C:\\Windows\\explorer.exe", "cmd.exe.lnk", "mycmd.exe", "cmd.com",
                           R"(C:\cmd.exe\tool.exe)", "", "notepad"}) {
    EXPECT_FALSE(IsLaunchingProgram(path)) << path;
  }
  EXPECT_EQ(ProgramName(R"("C:\Windows\System32\CMD.EXE")"), "cmd");
}

}  // namespace
}  // namespace dw::scan
