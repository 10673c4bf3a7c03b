/*
 * Checks the rules that tell the worm's start-up entries, programs and files from those of Windows
 * and the owner. Each computer test fills a MemoryComputer, and Find reads it into a
 * ComputerPicture and hands that to FindWorm, which also asks the computer for hashes and for
 * leave to delete. Shown then picks the findings of one kind for comparison, and
 * PlanComputerReview splits them into rows to offer and those only an administrator may change.
 * The last test calls the Winlogon helpers directly, without a computer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/computer_check.h"
#include "computer/computer_paths.h"
#include "computer/computer_picture.h"
#include "computer/computer_rules.h"
#include "fakes/shortcut_writer.h"
#include "memory_computer.h"
#include "platform/registry.h"

namespace dw::computer {
namespace {

using platform::reg::kHkeyCurrentUser;
using platform::reg::kHkeyLocalMachine;
using testing::MemoryComputer;
using testing::Sha256Hex;

constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kWinlogon = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
// Files are written with these bytes and their Sha256Hex is passed as a removed payload, so a
// match comes from the content and not from a file's name.
constexpr const char* kPayload = "MZ worm program bytes";
constexpr const char* kAppData = "C:\\Users\\ann\\AppData\\Roaming";

// Reads the picture once and judges it. `payloads` holds the hashes of removed files, and with
// none given no file can match by its bytes. `extraFiles` are paths to look at even when no entry
// or program names them. The two callbacks go to the same computer, so its `readOnlyFiles` decide
// which files only an administrator may delete.
std::vector<ComputerFinding> Find(MemoryComputer& computer, const RemovedPayloads& payloads = {},
                                  const std::vector<std::string>& extraFiles = {}) {
  const ComputerPicture picture = ReadPicture(computer);
  return FindWorm(
      picture, payloads, [&](const std::string& path) { return computer.Sha256Of(path); },
      extraFiles, [&](const std::string& path) { return computer.MayDelete(path); });
}

// Keeps the order of the findings, so the comparisons below check the order as well as the
// content.
std::vector<std::string> Shown(const std::vector<ComputerFinding>& findings, FindingKind kind) {
  std::vector<std::string> shown;
  for (const ComputerFinding& f : findings) {
    if (f.kind == kind) shown.push_back(f.shown);
  }
  return shown;
}

// Which commands of a Run value are the worm's: script hosts on files in open places or on a
// stick, and anything with a removed payload's bytes; never the system's or the owner's
// programs.
TEST(ComputerRulesTest, JudgesRunCommands) {
  const struct {
    const char* command;
    bool offered;
    const char* whyHas;  // part of the reason when offered
  } kCases[] = {
      {"wscript.exe //B \"C:\\Users\\ann\\AppData\\Roaming\\sys\\loop.vbs\"", true, "%APPDATA%"},
      {"C:\\Windows\\System32\\WScript.exe E:\\x.vbs", true, "removable drive E:\\"},
      {"cmd /c start \"\" wscript %APPDATA%\\sys\\loop.vbs", true, "%APPDATA%"},
      {"powershell -ExecutionPolicy Bypass -File C:\\Users\\Public\\up.ps1", true, "%PUBLIC%"},
      {"rundll32 \"C:\\ProgramData\\svc.dll\",Start", true, "%ProgramData%"},
      {"mshta C:\\Users\\ann\\AppData\\Local\\Temp\\a.hta", true, "%TEMP%"},
      {"wscript C:\\Users\\ann\\Documents\\own.vbs", true, "the user's profile"},
      // The system's own script in its folder, and a library of the system.
      {"wscript C:\\Windows\\System32\\Printing_Admin_Scripts\\en-US\\prnmngr.vbs", false, ""},
      {"rundll32 C:\\Windows\\System32\\shell32.dll,Control_RunDLL", false, ""},
      // The owner's installed program, and the owner's program in an open place: no script
      // host runs a file there, and its bytes are no payload's.
      {"\"C:\\Program Files\\Owner Sync\\sync.exe\" /background", false, ""},
      {"C:\\Users\\ann\\AppData\\Local\\Tool\\tool.exe --tray", false, ""},
      // A script host given no file, or only a web address.
      {"mshta https://example.invalid/x.hta", false, ""},
      {"cmd /c echo hello", false, ""},
      // The payload's bytes make it the worm's wherever it lies, Program Files too.
      {"C:\\Users\\ann\\AppData\\Roaming\\svchost.exe", true, "a scan removed"},
      {"\"C:\\Program Files\\Fake\\update.exe\"", true, "a scan removed"},
  };
  // Every case gets a fresh computer holding both payload files, so a command must be judged by
  // the file it names and not by what else lies on the disk. The owner's sync.exe, for one, gives
  // no entry although update.exe lies under Program Files too.
  for (const auto& c : kCases) {
    MemoryComputer computer;
    computer.PutValue(kHkeyCurrentUser, kRun, "Entry", c.command);
    computer.PutFile("C:\\Users\\ann\\AppData\\Roaming\\svchost.exe", kPayload);
    computer.PutFile("C:\\Program Files\\Fake\\update.exe", kPayload);
    const std::vector<ComputerFinding> findings = Find(computer, {Sha256Hex(kPayload)});
    const std::vector<std::string> entries = Shown(findings, FindingKind::kEntry);
    // Counts entries alone, as a case that names a payload file may give a finding for the file as
    // well.
    ASSERT_EQ(entries.size(), c.offered ? 1u : 0u) << c.command;
    if (c.offered) {
      EXPECT_EQ(entries[0], "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Entry");
      // Takes the first finding as the entry, which counts on entries standing ahead of programs
      // and files in the list.
      EXPECT_NE(findings[0].why.find(c.whyHas), std::string::npos) << findings[0].why;
      // The details must hold the command as it stands in the registry, with names such as
      // %APPDATA% not yet expanded.
      EXPECT_NE(findings[0].details.find(c.command), std::string::npos) << findings[0].details;
    }
  }
}

// One look at a computer the worm lives on: every start-up place, the running programs and the
// files, each once, with the owner's own entries left out and the administrator's listed apart.
TEST(ComputerRulesTest, FindsTheWormInEveryPlace) {
  MemoryComputer computer;
  const std::string script = std::string(kAppData) + "\\sys\\loop.vbs";
  computer.PutFile(script, "Do : WScript.Sleep 1000 : Loop");
  computer.PutValue(kHkeyCurrentUser, kRun, "Updater", "wscript.exe //B \"" + script + "\"");
  computer.PutValue(kHkeyCurrentUser, kRun, "OwnerSync", "\"C:\\Program Files\\Sync\\sync.exe\"");
  computer.PutValue(kHkeyLocalMachine, kRun, "Helper", "wscript " + script);
  // Folded by hand to match KeyName. It makes Helper a finding that is listed but not offered for
  // removal.
  computer.readOnlyKeys.insert("hklm\\software\\microsoft\\windows\\currentversion\\run");
  // Winlogon's Shell takes several programs parted by commas. explorer.exe is Windows' own, so
  // only the part after the comma is reported, and the finding shows that part and not the whole
  // value.
  computer.PutValue(kHkeyCurrentUser, kWinlogon, "Shell", "explorer.exe, wscript " + script);
  // Windows' own value ends in a comma, and the empty part after it must not be taken for an
  // addition.
  computer.PutValue(kHkeyLocalMachine, kWinlogon, "Userinit",
                    "C:\\Windows\\system32\\userinit.exe,");
  fakes::ShortcutSpec link;
  // The target is the system's own wscript.exe, so only the arguments give the link away. They
  // name the script through %APPDATA%, which the computer's environment turns into the same path
  // the Run values use.
  link.idListPath = "C:\\Windows\\System32\\wscript.exe";
  link.arguments = "//B \"%APPDATA%\\sys\\loop.vbs\"";
  computer.PutFile(computer.folders.userStartup + "\\Updater.lnk", fakes::WriteShortcut(link));
  // A file Windows itself puts in such folders; it must give no entry although it lies in Startup.
  computer.PutFile(computer.folders.userStartup + "\\desktop.ini", "[.ShellClassInfo]");
  // Scripts in the Startup folders run through their hosts; a document opens harmlessly.
  computer.PutFile(computer.folders.userStartup + "\\update.vbs", "WScript.Echo 1");
  computer.PutFile(computer.folders.userStartup + "\\notes.txt", "buy milk");
  computer.PutFile(computer.folders.commonStartup + "\\run.bat", "@start loop.vbs");
  // Folded because MayDelete looks the folded path up. The entry is still found, but goes to the
  // administrator's list.
  computer.readOnlyFiles.insert(FoldedPath(computer.folders.commonStartup + "\\run.bat"));
  // One of the system's tasks, deep in a subfolder and with a variable in its command, which must
  // be read and left out.
  computer.PutFile(computer.folders.tasks + "\\Microsoft\\Windows\\Defrag\\ScheduledDefrag",
                   "<Task><Actions><Exec><Command>%windir%\\system32\\defrag.exe</Command>"
                   "<Arguments>-c</Arguments></Exec></Actions></Task>");
  // The path is quoted with &quot; as XML needs, so the script is found only once the entities are
  // decoded.
  computer.PutFile(computer.folders.tasks + "\\Updater",
                   "<Task><Actions><Exec><Command>wscript.exe</Command><Arguments>&quot;" + script +
                       "&quot;</Arguments></Exec></Actions></Task>");
  // No entry starts this one; it is known by its bytes and by process 11, which runs from it.
  const std::string worm = std::string(kAppData) + "\\winupdate.exe";
  computer.PutFile(worm, kPayload);
  // Nothing starts or names this copy, so it can be found only through `extraFiles`.
  computer.PutFile(std::string(kAppData) + "\\copy.bin", kPayload);
  // Process 10 is the system's script host and is judged by the script it was given, process 11 by
  // the bytes of its own file. The other two must not be listed.
  computer.programs = {
      {10, "C:\\Windows\\System32\\wscript.exe", "wscript.exe //B \"" + script + "\"", true},
      {11, worm, "\"" + worm + "\" -hide", true},
      {12, "C:\\Program Files\\Sync\\sync.exe", "\"C:\\Program Files\\Sync\\sync.exe\"", true},
      {13, "C:\\Windows\\explorer.exe", "C:\\Windows\\explorer.exe", true},
  };

  // There is no notes.txt in this folder, so its hash comes back empty and the path must give no
  // finding.
  const std::vector<ComputerFinding> findings =
      Find(computer, {Sha256Hex(kPayload)},
           {std::string(kAppData) + "\\copy.bin", std::string(kAppData) + "\\notes.txt"});

  // Run values come first, then Winlogon, the Startup folders and the tasks. update.vbs stands
  // before Updater.lnk because the computer lists files by folded path, where "." sorts before
  // "r".
  EXPECT_EQ(Shown(findings, FindingKind::kEntry),
            (std::vector<std::string>{
                "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Updater",
                "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Helper",
                "HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Shell: wscript " +
                    script,
                computer.folders.userStartup + "\\update.vbs",
                computer.folders.userStartup + "\\Updater.lnk",
                computer.folders.commonStartup + "\\run.bat", "Task Updater"}));
  EXPECT_EQ(Shown(findings, FindingKind::kProgram),
            (std::vector<std::string>{"wscript.exe (process 10)", "winupdate.exe (process 11)"}));
  // The script is listed once although several entries and process 10 start it. update.vbs and
  // run.bat are entries already and are not repeated as files.
  EXPECT_EQ(Shown(findings, FindingKind::kFile),
            (std::vector<std::string>{script, worm, std::string(kAppData) + "\\copy.bin"}));

  const ComputerReview review = PlanComputerReview(findings);
  ASSERT_EQ(review.request.groups.size(), 3u);
  // Seven entries were found, and Helper and run.bat need an administrator, which leaves five to
  // offer. The headings count the rows offered, not the findings.
  EXPECT_EQ(review.request.groups[0].heading, "Start-up entries to remove (5)");
  EXPECT_EQ(review.request.groups[1].heading, "Worm programs to end (2)");
  EXPECT_EQ(review.request.groups[2].heading, "Worm files to delete (3)");
  ASSERT_EQ(review.adminOnly.size(), 2u);
  EXPECT_EQ(review.adminOnly[0]->shown,
            "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Helper");
  EXPECT_EQ(review.adminOnly[1]->shown, computer.folders.commonStartup + "\\run.bat");
  EXPECT_NE(AdminOnlyNote(review.adminOnly).find("running as administrator"), std::string::npos);

  // The script's row names every entry and program that starts it; the program's its bytes.
  const std::string& scriptDetails = review.request.groups[2].rows[0].details;
  EXPECT_NE(scriptDetails.find("Started by: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion"
                               "\\Run\\Updater"),
            std::string::npos);
  EXPECT_NE(scriptDetails.find("Started by: Task Updater"), std::string::npos);
  EXPECT_NE(scriptDetails.find("Started by: the running wscript.exe (process 10)"),
            std::string::npos);
  // The second row is winupdate.exe, found by its bytes, so its details must give the hash that
  // matched.
  EXPECT_NE(review.request.groups[1].rows[1].details.find("SHA-256 " + Sha256Hex(kPayload)),
            std::string::npos);
}

// Without a removed payload nothing is compared by its bytes, and a computer without the worm
// gives nothing at all.
TEST(ComputerRulesTest, ACleanComputerGivesNothing) {
  MemoryComputer computer;
  computer.PutValue(kHkeyCurrentUser, kRun, "OwnerSync", "\"C:\\Program Files\\Sync\\sync.exe\"");
  computer.PutValue(kHkeyLocalMachine, kWinlogon, "Shell", "explorer.exe");
  computer.PutValue(kHkeyLocalMachine, kWinlogon, "Userinit",
                    "C:\\Windows\\system32\\userinit.exe,");
  // The same name and bytes that count as the worm's in the test above. With no removed payload to
  // compare with, a program in %APPDATA% is the owner's until something else speaks against it.
  computer.PutFile(std::string(kAppData) + "\\winupdate.exe", kPayload);
  computer.programs = {{13, "C:\\Windows\\explorer.exe", "C:\\Windows\\explorer.exe", true},
                       {14, std::string(kAppData) + "\\winupdate.exe", "winupdate.exe", true}};
  // Passing the file as an extra one makes sure it is looked at and still not reported.
  EXPECT_TRUE(Find(computer, {}, {std::string(kAppData) + "\\winupdate.exe"}).empty());
  EXPECT_TRUE(PlanComputerReview({}).request.groups.empty());
}

TEST(ComputerRulesTest, WinlogonAdditionsKeepWindowsOwnParts) {
  const struct {
    const char* name;
    const char* data;
    std::vector<std::string> additions;
    const char* withoutFirst;  // the data with the first addition taken out
  } kCases[] = {
      {"Shell", "explorer.exe", {}, ""},
      {"Shell", "Explorer.exe wscript x.vbs", {"Explorer.exe wscript x.vbs"}, ""},
      {"Shell", "explorer.exe,C:\\Users\\ann\\w.exe", {"C:\\Users\\ann\\w.exe"}, "explorer.exe"},
      {"Userinit", "C:\\Windows\\system32\\userinit.exe,", {}, ""},
      {"Userinit",
       "C:\\Windows\\system32\\userinit.exe,C:\\ProgramData\\a.exe,",
       {"C:\\ProgramData\\a.exe"},
       "C:\\Windows\\system32\\userinit.exe,"},
      // Userinit of another folder is not Windows' own.
      {"Userinit", "C:\\Users\\ann\\userinit.exe,", {"C:\\Users\\ann\\userinit.exe"}, ""},
  };
  for (const auto& c : kCases) {
    // The Windows folder is passed in so that userinit.exe counts as Windows' own by its full path
    // and not by its name alone.
    const std::vector<std::string> additions = WinlogonAdditions(c.name, c.data, "C:\\Windows");
    EXPECT_EQ(additions, c.additions) << c.data;
    // Without an addition there is no first part to cut out, so the empty `withoutFirst` of those
    // cases is not compared.
    if (!additions.empty()) {
      EXPECT_EQ(WithoutPart(c.data, additions[0]), c.withoutFirst) << c.data;
    }
  }
}

}  // namespace
}  // namespace dw::computer
