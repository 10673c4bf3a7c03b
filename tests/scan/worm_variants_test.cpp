// The worm rules against sticks laid out a little differently from the families' own: the
// owner's files are never taken for the worm's, and the worm's variants are all found.
#include <gtest/gtest.h>

#include "scan/rules/worm_evidence.h"
#include "worm_stick_survey.h"

namespace dw::scan {
namespace {

using namespace testing_stick;

constexpr const char* kScript = "On Error Resume Next\r\nSet s = CreateObject(\"WScript.Shell\")";
constexpr const char* kDocx = "PK\x03\x04\x14\x00\x06\x00";
constexpr const char* kJpeg = "\xFF\xD8\xFF\xE0\x00\x10JFIF";
const std::string kProgram = std::string("MZ\x90\x00\x03\x00\x00\x00", 8) + "worm";

// A root folder that holds the owner's files and the worm's script: the script goes, the
// folder stays and is shown; only a folder holding nothing but the worm's goes whole.
TEST(WormVariants, AWormFileInTheOwnersFolderGoesAloneAndTheFolderComesBack) {
  struct Case {
    const char* name;
    std::vector<std::string> inside;
    const char* arguments;
    Lines expected;
  };
  const Case cases[] = {
      {"opened for the owner",
       {"thesis.docx=" + std::string(kDocx), "beach.jpg=" + std::string(kJpeg),
        std::string("x.vbs=") + kScript},
       R"(/c start _\x.vbs&explorer _&exit)",
       {"shortcut USB DISK.lnk", "payload _\\x.vbs", "opened _\\"}},
      {"not opened, but holding the owner's files",
       {"thesis.docx=" + std::string(kDocx), std::string("x.vbs=") + kScript},
       R"(/c start _\x.vbs&exit)",
       {"shortcut USB DISK.lnk", "payload _\\x.vbs", "hidden+system _\\"}},
      {"nothing but the worm's: its script, its programs, desktop.ini",
       {std::string("x.vbs=") + kScript, std::string("x.dll=") + kProgram,
        "desktop.ini=[.ShellClassInfo]"},
       R"(/c start _\x.vbs&exit)",
       {"shortcut USB DISK.lnk", "payload _\\"}},
      // A file of no known kind is no evidence: it keeps its folder.
      {"the worm's script beside data of no known kind",
       {std::string("x.vbs=") + kScript, "x.dat=\x13\x37\x00\x42", "desktop.ini=[.ShellClassInfo]"},
       R"(/c start _\x.vbs&exit)",
       {"shortcut USB DISK.lnk", "payload _\\x.vbs", "hidden+system _\\"}},
      {"a picture beside the worm's data",
       {std::string("x.vbs=") + kScript, "x.dat=\x13\x37", "cat.jpg=" + std::string(kJpeg)},
       R"(/c start _\x.vbs&exit)",
       {"shortcut USB DISK.lnk", "payload _\\x.vbs", "hidden+system _\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stick stick;
    stick.Folder("_", kWormFolder, c.inside).Link("USB DISK.lnk", Lnk(kCmd, c.arguments));
    const WormEvidence evidence = stick.Evidence();
    EXPECT_EQ(Summary(evidence), c.expected);
    const bool whole = c.expected.back() == "payload _\\";
    EXPECT_EQ(evidence.OwnersFolder("_"), !whole);
  }
}

// The owner's folder named like an autorun worm's, hidden behind a worm shortcut: shown, and
// the older folder rule holds back.
TEST(WormVariants, TheOwnersSystemOrRecyclerFolderBehindAWormShortcutIsTheOwners) {
  for (const char* folder : {"System", "Recycler"}) {
    SCOPED_TRACE(folder);
    Stick stick;
    stick.Folder(folder, kWormFolder, {"design-notes.docx=" + std::string(kDocx)})
        .File("x.vbs", kHiddenSystem, kScript)
        .Link(std::string(folder) + ".lnk",
              Lnk(kCmd, std::string("/c start x.vbs&explorer ") + folder + "&exit"));
    const WormEvidence evidence = stick.Evidence();
    EXPECT_EQ(Summary(evidence), (Lines{"shortcut " + std::string(folder) + ".lnk", "payload x.vbs",
                                        "twin " + std::string(folder) + "\\"}));
    EXPECT_TRUE(evidence.OwnersFolder(folder));
  }
}

// Worms hide what they start and what they stand in for; the owner's own launchers hide
// nothing and get no question.
TEST(WormVariants, TheOwnersOwnLaunchersAreNoWorms) {
  Stick stick;
  stick.File("backup.bat", kPlain, "@echo off\r\nxcopy /s docs d:\\backup")
      .File("tool.exe", kPlain, kProgram)
      .Folder("scripts", kVisibleFolder, {std::string("sync.vbs=") + kScript})
      .File("Report.docx", kPlain, kDocx)
      .Link("Backup.lnk", Lnk(kCmd, "/c backup.bat"))
      .Link("Tool.lnk", Lnk(R"(E:\tool.exe)"))
      .Link("Sync.lnk", Lnk(R"(C:\Windows\System32\wscript.exe)", R"(scripts\sync.vbs)"))
      .Link("Report.lnk", Lnk(kCmd, "/c start Report.docx"));
  EXPECT_EQ(Summary(stick.Evidence()), Lines{});
}

// A decoy named after the payload does not make it the owner's file.
TEST(WormVariants, ADecoyShortcutNamedAfterThePayloadSavesItNot) {
  Stick stick;
  stick.File("x.vbs", kHiddenSystem, kScript)
      .Link("x.vbs.lnk", Lnk(R"(C:\Users\Public\readme.txt)"))
      .File("Photos", kHiddenSystem, kJpeg)
      .Link("Photos.lnk", Lnk(kCmd, "/c start x.vbs&start Photos&exit"));
  const WormEvidence evidence = stick.Evidence();
  EXPECT_EQ(Summary(evidence), (Lines{"shortcut Photos.lnk", "payload x.vbs", "twin Photos"}));
  EXPECT_FALSE(evidence.RevealInsteadOfDelete("x.vbs"));
}

// Every form the programs a shortcut runs accept for naming a file is read.
TEST(WormVariants, CommandLinesAreReadAsTheirProgramsReadThem) {
  struct Case {
    const char* what;
    const char* target;
    const char* environmentTarget;
    const char* arguments;
    Lines expected;
  };
  const char* kPs = R"(C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe)";
  // The hidden folder beside is shown too: a worm went through this drive.
  const Lines helper{"shortcut Report.docx.lnk", "payload helper.vbe",
                     "hidden+system WindowsServices\\", "twin Report.docx"};
  const Lines folder{"shortcut Report.docx.lnk", "payload WindowsServices\\", "twin Report.docx"};
  const Case cases[] = {
      {"%ComSpec% as the only target", "", "%ComSpec%",
       "/c start helper.vbe&start Report.docx&exit", helper},
      {"no blank after /c", kCmd, "", R"(/c"start helper.vbe&start Report.docx&exit")", helper},
      {"a switch before /c", kCmd, "", "/q /d /c start helper.vbe", helper},
      {"start's title and switches", kCmd, "", R"(/c start "" /min /b helper.vbe&exit)", helper},
      {"call", kCmd, "", "/c call helper.vbe", helper},
      {"%cd% before the name", kCmd, "", R"(/c start %cd%\helper.vbe&exit)", helper},
      {"a name ending in a dot", kCmd, "", "/c start helper.vbe.&exit", helper},
      {"an 8.3 short name", kCmd, "", R"(/c start WINDOW~1\x.vbs&exit)", folder},
      {"a short name in another case", kCmd, "", R"(/c start window~1\X.VBS&exit)", folder},
      {"powershell -c and a quoted command", kPs, "",
       R"(-NoP -w hidden -c "start helper.vbe; start Report.docx")", helper},
      {"powershell -Command and the call operator", kPs, "",
       R"(-ExecutionPolicy Bypass -Command "& .\helper.vbe")", helper},
      {"powershell Start-Process -FilePath", kPs, "",
       "-Command Start-Process -FilePath helper.vbe -WindowStyle Hidden", helper},
      {"powershell -EncodedCommand", kPs, "",
       "-enc "
       "cwB0AGEAcgB0ACAAaABlAGwAcABlAHIALgB2AGIAZQA7ACAAcwB0AGEAcgB0ACAAUgBlAHAAbwByAHQALgBkAG8AYwB"
       "4AA==",
       helper},
      {"conhost --headless", R"(C:\Windows\System32\conhost.exe)", "",
       "--headless cmd.exe /c start helper.vbe", helper},
      {"cmd starting a script host", kCmd, "", "/c start wscript //B //E:VBScript helper.vbe",
       helper},
      {"mshta", R"(C:\Windows\System32\mshta.exe)", "", "\"helper.vbe\"", helper},
      {"cmd reading commands from the stick", kCmd, "", "/RCmD<helper.vbe&&exit", helper},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shortcut shortcut = Lnk(c.target, c.arguments);
    shortcut.environmentTarget = c.environmentTarget;
    Stick stick;
    stick.File("helper.vbe", kHiddenSystem, "#@~^XQMAAA==@#@&d2")
        .Folder("WindowsServices", kWormFolder, {std::string("x.vbs=") + kScript})
        .ShortName("WINDOW~1", "WindowsServices")
        .ShortName("window~1", "WindowsServices")
        .File("Report.docx", kHiddenSystem, kDocx)
        .Link("Report.docx.lnk", shortcut);
    EXPECT_EQ(Summary(stick.Evidence()), c.expected);
  }
}

// A shortcut whose own target is a hidden program in the root, with no interpreter between, is
// opened by Windows as its owner asked: its target is never offered, nor is it.
TEST(WormVariants, AShortcutToAHiddenProgramInTheRootIsLeftAsTheOwners) {
  Stick stick;
  stick.File("svchost.exe", kHiddenSystem, kProgram)
      .Folder("Music", kWormFolder)
      .Link("Music.lnk", Lnk(R"(F:\svchost.exe)"));
  EXPECT_EQ(Summary(stick.Evidence()), Lines{});
}

// Copies of the worm's program beside the owner's hidden folders, named after them, the same
// bytes each time.
TEST(WormVariants, ProgramCopiesNamedAfterHiddenFoldersAreTheWorms) {
  const std::string other = std::string("MZ\x90\x00", 4) + "the owner's own tool";
  Stick stick;
  stick.Folder("Photos", kWormFolder)
      .Folder("School", kWormFolder)
      .Folder("Games", kVisibleFolder)
      .File("Photos.exe", kPlain, kProgram)
      .File("School.exe", kPlain, kProgram)
      .File("Copy.scr", kPlain, kProgram)  // the same bytes under another name
      .File("Games.exe", kPlain, other)    // named after a visible folder
      .File("Setup.exe", kPlain, other)    // the owner's program
      .Folder("Notes", kWormFolder)
      .File("Notes.exe", kPlain, "not a program");  // the name alone makes no worm
  const WormEvidence evidence = stick.Evidence();
  EXPECT_EQ(Summary(evidence),
            (Lines{"payload Photos.exe", "payload School.exe", "payload Copy.scr", "twin Photos\\",
                   "twin School\\", "hidden+system Notes\\"}));
  EXPECT_TRUE(evidence.WormFound());
  EXPECT_EQ(evidence.FindingFor("Copy.scr")->details,
            "The same bytes as the worm's copy: Photos.exe\n"
            "Content: begins like a program or script\n");
}

}  // namespace
}  // namespace dw::scan
