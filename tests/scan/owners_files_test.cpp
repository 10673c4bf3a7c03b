// Owners with other habits and attackers: the owner's and the system's files are never offered
// for deletion, and the worm is found on evidence whatever it is named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scan/rules/owners_file_guard.h"
#include "scan/rules/worm_evidence.h"
#include "worm_stick_survey.h"

namespace dw::scan {
namespace {

using namespace testing_stick;

constexpr const char* kScript = "On Error Resume Next\r\nSet s = CreateObject(\"WScript.Shell\")";
constexpr const char* kDocx = "PK\x03\x04\x14\x00\x06\x00";
// The explicit length of 8 keeps the zero bytes. Built from the literal alone, the string would
// end at the first zero, after MZ and 0x90.
const std::string kProgram = std::string("MZ\x90\x00\x03\x00\x00\x00", 8) + "program";
// Marks files the owner hid; the cases give kHiddenSystem to files a worm hid, and the contrast
// decides several expected results.
constexpr std::uint32_t kHiddenOnly = 0x22;

// The expected lines are the full summary, so a surplus finding fails a case just as a missing one
// does. An empty list means the stick must yield no finding.
struct Case {
  const char* what;
  std::function<void(Stick&)> plant;
  Lines expected;
};

void ExpectFindings(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new stick for each case keeps files, links and labels of one case from becoming evidence
    // in the next.
    Stick stick;
    c.plant(stick);
    EXPECT_EQ(Summary(stick.Evidence()), c.expected);
  }
}

// A worm's script and one of its shortcuts, standing in for the owner's hidden file.
void VbsWorm(Stick& stick) {
  // The command starts the script first and then the document the shortcut is named after. Planted
  // alongside other files, this adds three findings: the shortcut, helper.vbe as payload and
  // Essay.docx as twin.
  stick.File("helper.vbe", kHiddenSystem, kScript)
      .File("Essay.docx", kHiddenSystem, kDocx)
      .Link("Essay.docx.lnk", Lnk(kCmd, "/c start helper.vbe&start Essay.docx&exit"));
}

// The cases pair the same kind of shortcut with and without a worm on the stick. A direct shortcut
// to a hidden Thesis.docx yields nothing alone; beside VbsWorm the document is reported as hidden,
// but the shortcut to it is still not listed.
TEST(OwnersFiles, TheOwnersShortcutsOpenWhatTheyNameAsTheOwnerAsked) {
  ExpectFindings({
      {"a shortcut to a document the owner hid, no worm",
       [](Stick& s) {
         s.File("Thesis.docx", kHiddenOnly, kDocx)
             .Link("Thesis - Shortcut.lnk", Lnk(R"(E:\Thesis.docx)"));
       },
       {}},
      {"a shortcut to a document a worm hid",
       [](Stick& s) {
         VbsWorm(s);
         s.File("Thesis.docx", kHiddenSystem, kDocx)
             .Link("Thesis - Shortcut.lnk", Lnk(R"(E:\Thesis.docx)"));
       },
       {"shortcut Essay.docx.lnk", "payload helper.vbe", "twin Essay.docx",
        "document Thesis.docx"}},
      {"a shortcut into a folder a worm hid",
       [](Stick& s) {
         VbsWorm(s);
         // In a folder's file list the text after the equals sign is the content. Although
         // tool.exe holds program bytes in a folder with a worm's attributes, it must not become a
         // payload, since a plain shortcut opens it; the folder is reported as hidden+system
         // instead.
         s.Folder("Tools", kWormFolder, {"tool.exe=" + kProgram})
             .Link("Run tool.lnk", Lnk(R"(E:\Tools\tool.exe)"));
       },
       {"shortcut Essay.docx.lnk", "payload helper.vbe", "twin Essay.docx",
        "hidden+system Tools\\"}},
      {"a program in a folder the owner hid, no worm",
       [](Stick& s) {
         s.Folder("Private", kHiddenFolder, {"KeePass.exe=" + kProgram})
             .Link("KeePass.lnk", Lnk(R"(E:\Private\KeePass.exe)"));
       },
       {}},
      {"a command that only opens a document the owner hid",
       [](Stick& s) {
         // Going through cmd is no evidence by itself: the line starts a text file and runs no
         // code.
         s.File("notes.txt", kHiddenOnly, "milk")
             .Link("notes.lnk", Lnk(kCmd, "/c start notes.txt"));
       },
       {}},
  });
}

TEST(OwnersFiles, WhatAWormShortcutStandsInForIsTheOwnersWhateverItHolds) {
  ExpectFindings({
      {"the owner's program and batch file behind worm shortcuts",
       [](Stick& s) {
         // Both PuTTY.exe and helper.vbe are started by a worm's command line and hold code. The
         // name decides: PuTTY.exe.lnk without its .lnk is PuTTY.exe, which makes that file the
         // twin, while helper.vbe matches no shortcut and is the payload.
         s.File("helper.vbe", kHiddenSystem, kScript)
             .File("PuTTY.exe", kHiddenSystem, kProgram)
             .File("backup.bat", kHiddenSystem, "@echo off\r\nxcopy /s docs e:\\backup")
             .Link("PuTTY.exe.lnk", Lnk(kCmd, "/c start helper.vbe&start PuTTY.exe"))
             .Link("backup.bat.lnk", Lnk(kCmd, "/c start helper.vbe&start backup.bat"));
       },
       {"shortcut PuTTY.exe.lnk", "shortcut backup.bat.lnk", "payload helper.vbe", "twin PuTTY.exe",
        "twin backup.bat"}},
      {"a shortcut named after the worm's script saves it not: others start it too",
       [](Stick& s) {
         VbsWorm(s);
         // By name alone helper.vbe would now be the twin of helper.vbe.lnk. Essay.docx.lnk starts
         // it as well, and that must outweigh the name, or a worm's script could pass as the
         // owner's file.
         s.Link("helper.vbe.lnk", Lnk(kCmd, "/c start helper.vbe&start helper.vbe"));
       },
       {"shortcut Essay.docx.lnk", "shortcut helper.vbe.lnk", "payload helper.vbe",
        "twin Essay.docx"}},
  });
}

TEST(OwnersFiles, ProgramCopiesNeedMoreThanOneHiddenFolder) {
  ExpectFindings({
      {"the owner's game and its backup beside the owner's hidden folder",
       [](Stick& s) {
         // Two files with equal bytes and one hidden folder of the same name are not enough: Game
         // (backup).exe matches no folder.
         s.Folder("Game", kWormFolder, {"save.dat"})
             .File("Game.exe", kPlain, kProgram)
             .File("Game (backup).exe", kPlain, kProgram);
       },
       {}},
      {"the same bytes beside two hidden folders",
       [](Stick& s) {
         // Here each copy bears the name of its own hidden folder, Game and Music. That is
         // evidence without any shortcut, and it holds although the programs are visible.
         s.Folder("Game", kWormFolder)
             .Folder("Music", kWormFolder)
             .File("Game.exe", kPlain, kProgram)
             .File("Music.exe", kPlain, kProgram);
       },
       {"payload Game.exe", "payload Music.exe", "twin Game\\", "twin Music\\"}},
  });
}

TEST(OwnersFiles, TheSystemsFoldersStayAndOnlyTheWormsFilesInThemGo) {
  ExpectFindings({
      {"a worm program inside System Volume Information",
       [](Stick& s) {
         // Just svc.exe may be reported from the system's folder: the folder itself and the two
         // files beside the program are absent from the expected lines. Docs is the twin because
         // Docs.lnk is named after it.
         s.Folder("System Volume Information", kWormFolder,
                  {"IndexerVolumeGuid", "WPSettings.dat", "svc.exe=" + kProgram})
             .Folder("Docs", kWormFolder, {"cv.docx"})
             .Link("Docs.lnk",
                   Lnk(kCmd, R"(/c start "" "System Volume Information\svc.exe"&explorer Docs)"));
       },
       {"shortcut Docs.lnk", "payload System Volume Information\\svc.exe", "twin Docs\\"}},
      {"a tool's hidden + system folders on a stick with no worm",
       [](Stick& s) {
         // Hidden and system attributes alone prove nothing, even on a folder called AUTORUN.INF.
         // With no shortcut or program copy to point to a worm, the stick stays without findings.
         s.Folder("BackupData", kWormFolder, {"catalog.db"})
             .Folder("AUTORUN.INF", kWormFolder)
             .File("Keys.txt", kHiddenSystem, "wifi: hunter2");
       },
       {}},
      {"a worm's folder holding data of no known kind stays",
       [](Stick& s) {
         // The unknown bytes in cache.bin keep the folder from being a payload as a whole, so the
         // program is listed by itself and the folder as hidden+system. Compare the data folder in
         // the next test, which holds just a program and is reported whole.
         s.Folder("WinCache", kWormFolder, {"upd.exe=" + kProgram, "cache.bin=\x13\x37"})
             .Link("USB.lnk", Lnk(kCmd, R"(/c start WinCache\upd.exe)"));
       },
       {"shortcut USB.lnk", "payload WinCache\\upd.exe", "hidden+system WinCache\\"}},
  });
}

TEST(OwnersFiles, TheWormIsFoundWhateverItIsNamedAndHowManyNamesItWrites) {
  std::string junk = "/c";
  // Adds data\junk0.exe to data\junk15.exe, none of which is planted, so x.exe is the seventeenth
  // name started. A reader that stopped after sixteen names would miss it.
  for (int i = 0; i < 16; ++i) junk += " & start data\\junk" + std::to_string(i) + ".exe";
  ExpectFindings({
      {"sixteen junk names before the payload",
       [&](Stick& s) {
         s.Folder("data", kWormFolder, {"x.exe=" + kProgram})
             .Link("USB.lnk", Lnk(kCmd, junk + " & start data\\x.exe"));
       },
       {"shortcut USB.lnk", "payload data\\"}},
      {"a shortcut named after the drive runs a visible script",
       [](Stick& s) {
         // The script is visible, so the evidence is the shortcut's name matching the drive label
         // STICK16. The next case has the same script and command under another label and shortcut
         // name, and must yield nothing.
         s.Label("STICK16")
             .File("sys.vbs", kPlain, kScript)
             .Link("STICK16.lnk", Lnk(kCmd, "/c start sys.vbs"));
       },
       {"shortcut STICK16.lnk", "payload sys.vbs"}},
      {"the owner's launcher on a stick named otherwise",
       [](Stick& s) {
         s.Label("WORK")
             .File("sys.vbs", kPlain, kScript)
             .Link("Run.lnk", Lnk(kCmd, "/c start sys.vbs"));
       },
       {}},
  });
}

// Each line read as its program reads it: the payload is found, what is handed over as data or
// opened is the owner's.
TEST(OwnersFiles, CommandLinesAreReadAsTheirProgramsReadThem) {
  struct Form {
    const char* program;
    const char* arguments;
  };
  // The rows differ in how the file to run is written. In cmd a caret escapes the next character,
  // so c^Md is cmd, which here reads its commands from the piped rt.lo; with /v:on, !w! is
  // expanded when the line runs and gives x.js; in forfiles 0x22 stands for a quote. A reader that
  // looks for plain file names after start would miss such rows.
  const Form forms[] = {
      {kCmd, "/c type rt.lo|c^Md"},
      {kCmd, R"(/c start /d "SysData" svc.exe)"},
      {kCmd, "/c cd SysData&start svc.exe&cd .."},
      {kCmd, R"(/v:on /c "set w=x.js&&start wscript //B !w!")"},
      {kCmd, R"(/c start "" "x.js" arg)"},
      {kCmd, R"(/c start "T" /min x.js)"},
      {kCmd, "/c if exist x.js start x.js"},
      {kCmd, "/c cmd /c cmd /c cmd /c cmd /c cmd /c start x.js"},
      {R"(C:\Windows\System32\msiexec.exe)", "/q/i x.msi"},
      {R"(C:\Windows\System32\rundll32.exe)", "shell32.dll,ShellExec_RunDLL x.js"},
      {R"(C:\Windows\System32\regsvr32.exe)", "/s /i:x.sct scrobj.dll"},
      {R"(C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe)", "-c gc x.ps1|iex"},
      {R"(C:\Windows\System32\forfiles.exe)", R"(/p . /m x.js /c "cmd /c start 0x220x22 @file")"},
      {R"(C:\Windows\System32\mshta.exe)",
       R"(vbscript:Execute("CreateObject(""WScript.Shell"").Run ""wscript //B x.js"",0:close"))"},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.arguments);
    Stick stick;
    // The same files are planted for every form, so a row is told apart by its command line alone.
    // A new form may need its target added here.
    stick.File("x.js", kHiddenSystem, "var s = new ActiveXObject('WScript.Shell');")
        .File("rt.lo", kHiddenSystem, "start x.js")
        .File("x.msi", kHiddenSystem, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")
        .File("x.sct", kHiddenSystem, "<scriptlet>")
        .File("x.ps1", kHiddenSystem, "Start-Process x.js")
        .Folder("SysData", kWormFolder, {"svc.exe=" + kProgram})
        .Link("USB.lnk", Lnk(form.program, form.arguments));
    const WormEvidence evidence = stick.Evidence();
    // This must be an ASSERT, as the next lines index the first finding. A failure ends the whole
    // test, so later forms are not tried.
    ASSERT_FALSE(evidence.Findings().empty());
    EXPECT_EQ(evidence.Findings()[0].name, "USB.lnk");
    EXPECT_EQ(evidence.Findings()[0].kind, FindingKind::kWormShortcut);
    EXPECT_GE(evidence.Findings().size(), 2u);
    // The order is part of the check: the shortcut comes first and what it runs second. Which file
    // is the payload is left open, since it varies by form.
    EXPECT_EQ(evidence.Findings()[1].kind, FindingKind::kWormPayload);
  }
  ExpectFindings({
      {"input handed to start is data",
       [](Stick& s) {
         // The redirection makes Report.docx the input of the command, not something it runs, so
         // it is reported as opened and not as a payload.
         s.File("helper.vbe", kHiddenSystem, kScript)
             .File("Report.docx", kHiddenSystem, kDocx)
             .Link("Report.lnk", Lnk(kCmd, "/c start helper.vbe <Report.docx"));
       },
       {"shortcut Report.lnk", "payload helper.vbe", "opened Report.docx"}},
      {"names fold as the file systems fold them",
       [](Stick& s) {
         // The command spells the name with the small letter and the file has the capital. They
         // must match, and the finding carries the file's own spelling.
         s.File("\xC3\x84.vbs", kHiddenSystem, kScript)           // Ä.vbs
             .Link("x.lnk", Lnk(kCmd, "/c start \xC3\xA4.vbs"));  // ä.vbs
       },
       {"shortcut x.lnk", "payload \xC3\x84.vbs"}},
  });
}

// After a partial clean, or a restore of the worm's script from the kept items, what is left
// is still found: its code first, then the file it is named after, is a worm's pattern whether
// or not anything is hidden.
TEST(OwnersFiles, ARescanAfterAPartialCleanFindsWhatWasLeft) {
  ExpectFindings({
      {"one shortcut left unticked, the script gone, its twin visible",
       [](Stick& s) {
         // The script named in the command no longer exists, yet the shortcut must still be found.
         // Its twin is visible already and so is not listed.
         s.File("Essay.docx", kPlain, kDocx)
             .Link("Essay.docx.lnk", Lnk(kCmd, "/c start helper.vbe&start Essay.docx&exit"));
       },
       {"shortcut Essay.docx.lnk"}},
      {"the script restored, visible, beside the shortcut and its twin",
       [](Stick& s) {
         s.File("helper.vbe", kPlain, kScript)
             .File("Essay.docx", kPlain, kDocx)
             .Link("Essay.docx.lnk", Lnk(kCmd, "/c start helper.vbe&start Essay.docx&exit"));
       },
       {"shortcut Essay.docx.lnk", "payload helper.vbe"}},
      {"an owner's launcher that opens its twin and runs nothing else",
       [](Stick& s) {
         // The name matches its target just as in the cases above. What is lacking is other code
         // started before the document, and without it the shortcut is the owner's.
         s.File("Essay.docx", kPlain, kDocx)
             .Link("Essay.docx.lnk", Lnk(kCmd, "/c start Essay.docx"));
       },
       {}},
  });
}

// The guard is asked about what the rules would never propose, and vetoes it on its own facts.
TEST(OwnersFileGuard, VetoesTheOwnersAndTheSystemsOnItsOwnFacts) {
  RootSurvey survey;
  // Builds a root entry directly, without Stick, so the guard can be tested apart from the rules
  // that propose deletions. Entries without a shortcut leave the pointer null.
  const auto add = [&](std::string name, bool folder, Shortcut* shortcut = nullptr) {
    RootEntry e{std::move(name), folder, folder ? 0x16u : 0x26u, std::nullopt};
    if (shortcut != nullptr) e.shortcut = *shortcut;
    survey.entries.push_back(std::move(e));
  };
  Shortcut direct = Lnk(R"(E:\Tools\tool.exe)");
  Shortcut worm = Lnk(kCmd, "/c start x.vbs&start Photo.jpg");
  add("Tools", true);
  add("Run tool.lnk", false, &direct);
  add("x.vbs", false);
  add("Photo.jpg", false);
  add("Photo.jpg.lnk", false, &worm);
  add("System Volume Information", true);
  add("blob.bin", false);
  // Paths are keyed with backslashes and looked up with at(), which throws for a path not listed.
  // If the guard starts to read another file's head, it needs an entry here.
  const std::map<std::string, std::string> heads = {{"x.vbs", kScript},
                                                    {"Photo.jpg", "\xFF\xD8\xFF\xE0"},
                                                    {"blob.bin", "\x13\x37"},
                                                    {"Tools\\tool.exe", kProgram},
                                                    {"Run tool.lnk", ""}};
  OwnersFileGuard guard(
      survey,
      [&](const std::vector<std::string>& parts) {
        std::string path;
        for (const std::string& p : parts) path += (path.empty() ? "" : "\\") + p;
        return heads.at(path);
      },
      [](const std::string&) {
        // Every folder is reported as readable and empty, so the vetoes below cannot come from
        // files found in a listing.
        return std::optional<std::vector<InsideFile>>(std::vector<InsideFile>{});
      });
  // Only the script the worm's shortcut starts and that shortcut itself may go. These two checks
  // matter as much as the vetoes, since a guard that refused everything would pass the loop below.
  EXPECT_FALSE(guard.Veto("x.vbs", {}, false));
  EXPECT_FALSE(guard.Veto("Photo.jpg.lnk", {}, false));
  // Each row is a root entry, the path parts below it and whether the target is a folder. Tools
  // with tool.exe below asks about the file Tools\tool.exe.
  for (const auto& [name, below, folder] :
       std::vector<std::tuple<std::string, std::vector<std::string>, bool>>{
           {"Tools", {}, true},
           {"Tools", {"tool.exe"}, false},
           {"Run tool.lnk", {}, false},
           {"Photo.jpg", {}, false},
           {"System Volume Information", {}, true},
           {"System Volume Information", {"IndexerVolumeGuid"}, false},
           {"blob.bin", {}, false}}) {
    EXPECT_TRUE(guard.Veto(name, below, folder)) << name;
  }
}

}  // namespace
}  // namespace dw::scan
