/*
 * Checks how the evidence of a shortcut worm is gathered from the root of a drive. A test fills a
 * Stick with files, folders and shortcuts, calls Evidence() and compares its Summary, one line per
 * finding: shortcuts come first, then the payloads they start, then the owner's entries to show
 * again, with a backslash after a folder's name. FindingFor looks a finding up by its entry's name
 * for the detailed text, and the stick's counters of reads and lookups keep repeated work out. The
 * last two tests need no stick: they check the text for a shortcut and the question asked for a
 * finding.
 */
#include "scan/rules/worm_evidence.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "scan/readers/name_folding.h"
#include "scan/readers/shortcut_details.h"
#include "scan/texts/worm_questions.h"
#include "worm_stick_survey.h"

namespace dw::scan {
namespace {

using namespace testing_stick;

TEST(WormEvidence, VbsWormShortcutsTheirScriptAndTheOwnersHiddenFiles) {
  Stick stick;
  // The quotes in My" "Report.docx cover just the space, and HELPER.VBE differs in case, yet both
  // must lead to the entries on the drive. Each shortcut starts the script first and then opens
  // the entry it is named after.
  stick.File("helper.vbe", kHiddenSystem, "'padding\r\nSet sh = CreateObject(")
      .File("My Report.docx", kHiddenSystem, "PK\x03\x04")
      .Link("My Report.docx.lnk", Lnk(kCmd, R"(/c start helper.vbe&start My" "Report.docx&exit)"))
      .Folder("Photos", kWormFolder, {"cat.jpg"})
      .Link("Photos.lnk", Lnk(kCmd, "/c start helper.vbe&start explorer Photos&exit"))
      .File("notes.txt", kHiddenSystem, "shopping list")
      .Link("notes.txt.lnk", Lnk(kCmd, "/c start HELPER.VBE&start notes.txt&exit"))
      .Folder("Music", kWormFolder)
      .Folder("Private", kHiddenFolder)  // the owner's own hidden folder
      .Folder("System Volume Information", kWormFolder)
      .Folder("$RECYCLE.BIN", kWormFolder)
      .File("desktop.ini", 0x26, "[.ShellClassInfo]");
  const WormEvidence evidence = stick.Evidence();
  // Music has no shortcut of its own; it is listed because a worm was found and the folder has the
  // worms' attributes. Private, the two system folders and desktop.ini get no finding.
  EXPECT_EQ(Summary(evidence), (Lines{
                                   "shortcut My Report.docx.lnk",
                                   "shortcut Photos.lnk",
                                   "shortcut notes.txt.lnk",
                                   "payload helper.vbe",
                                   "twin My Report.docx",
                                   "twin Photos\\",
                                   "twin notes.txt",
                                   "hidden+system Music\\",
                               }));
  EXPECT_TRUE(evidence.WormFound());
  // The attribute rule offers these files for deletion; the owner's are shown instead.
  EXPECT_TRUE(evidence.RevealInsteadOfDelete("My Report.docx"));
  EXPECT_TRUE(evidence.RevealInsteadOfDelete("notes.txt"));
  EXPECT_FALSE(evidence.RevealInsteadOfDelete("helper.vbe"));
  EXPECT_FALSE(evidence.RevealInsteadOfDelete("desktop.ini"));
  // Each file a shortcut starts is read once, however many shortcuts name it; the entries they
  // stand in for are the owner's unread.
  EXPECT_EQ(stick.headReads, 1);
  EXPECT_EQ(evidence.FindingFor("helper.vbe")->details,
            "Started by the worm shortcut: My Report.docx.lnk and 2 others\n"
            "Content: begins like a program or script\n");
  // The arguments are shown as stored, quotes included, while the lines below them use the name as
  // it stands on the drive.
  EXPECT_EQ(evidence.FindingFor("My Report.docx.lnk")->details,
            "Target: C:\\Windows\\System32\\cmd.exe\n"
            "Arguments: /c start helper.vbe&start My\" \"Report.docx&exit\n"
            "Starts on this drive: helper.vbe\n"
            "Opens on this drive: My Report.docx\n"
            "Stands in for: My Report.docx\n"
            "Evidence: starts a hidden entry of this drive: helper.vbe\n");
  EXPECT_EQ(evidence.FindingFor("Photos")->details,
            "Hidden behind the worm shortcut: Photos.lnk\n");
}

TEST(WormEvidence, GamarueDriveNamedShortcutItsLibraryAndTheBlankFolder) {
  // rundll32 takes its library up to the comma, so the payload is ~$WQWQ.FAT32 and _ldr@16 is the
  // function called in it. desktop.ini is named too, but this drive holds no such file.
  Shortcut shortcut =
      Lnk(R"(C:\Windows\system32\rundll32.exe)", "~$WQWQ.FAT32,_ldr@16 desktop.ini RET TLB");
  shortcut.iconLocation = R"(%SystemRoot%\system32\SHELL32.dll)";
  shortcut.iconIndex = 7;
  Stick stick;
  stick.Label("KINGSTON")
      .Folder(kNbsp, kWormFolder, {"Report.docx"})
      .Folder("recovered FILES", kVisibleFolder)
      .Link("KINGSTON.lnk", shortcut)
      .File("~$WQWQ.FAT32", kHiddenSystem, "MZ\x90");
  const WormEvidence evidence = stick.Evidence();
  EXPECT_EQ(Summary(evidence), (Lines{
                                   "shortcut KINGSTON.lnk",
                                   "payload ~$WQWQ.FAT32",
                                   std::string("blank ") + kNbsp + "\\",
                               }));
  const Finding& blank = *evidence.FindingFor(kNbsp);
  EXPECT_EQ(blank.newName, "Recovered files 2");  // the first is taken, in another case
  EXPECT_EQ(blank.details,
            "Name: shows as blank; its characters are U+00A0\nNew name: Recovered files 2\n");
  const std::string& details = evidence.FindingFor("KINGSTON.lnk")->details;
  EXPECT_NE(details.find("Icon: %SystemRoot%\\system32\\SHELL32.dll, index 7\n"),
            std::string::npos);
  EXPECT_NE(details.find("Starts on this drive: ~$WQWQ.FAT32\n"), std::string::npos);
  EXPECT_NE(details.find("Named after the drive: KINGSTON\n"), std::string::npos);
  EXPECT_EQ(
      evidence.FindingFor("~$WQWQ.FAT32")->details,
      "Started by the worm shortcut: KINGSTON.lnk\nContent: begins like a program or script\n");
}

TEST(WormEvidence, PlugXRecycleBinLookalikeGoesWholeAndTheBlankFolderIsShown) {
  Stick stick;
  stick.Folder(kNbsp, kWormFolder, {"Thesis.docx"})
      .Folder("RECYCLER.BIN", kWormFolder,
              {"files\\AvastSvc.exe", std::string("files\\wsc.dll=MZ\x90"), "desktop.ini"})
      .Link("USB DISK.lnk", Lnk(kCmd, R"(/q /c "RECYCLER.BIN\files\AvastSvc.exe")"));
  const WormEvidence evidence = stick.Evidence();
  // RECYCLER.BIN is not a name Windows gives its recycle bin, and the folder holds programs plus a
  // desktop.ini, so it is offered as one finding instead of file by file.
  EXPECT_EQ(Summary(evidence), (Lines{
                                   "shortcut USB DISK.lnk",
                                   "payload RECYCLER.BIN\\",
                                   std::string("blank ") + kNbsp + "\\",
                               }));
  EXPECT_EQ(evidence.FindingFor("RECYCLER.BIN")->details,
            "Started by the worm shortcut: USB DISK.lnk\n"
            "Holds what it starts: RECYCLER.BIN\\files\\AvastSvc.exe\n"
            "Holds nothing of yours: only the worm's programs and scripts\n");
  EXPECT_EQ(stick.lookups, 1);  // the same path, named twice, is looked up once
}

TEST(WormEvidence, RaspberryRobinShortcutAndTheFileCmdReads) {
  Stick stick;
  // The name stands between < and && without spaces and must be cut out there. cmd reads its
  // commands from that file, which makes it the payload although its ending is no program's and
  // 0x22 is only archive and hidden.
  stick.Link("Recovery.lnk", Lnk(kCmd, "/RCmD<qjM.chK&&exit"))
      .File("qjM.chK", 0x22, "msiexec /q /i http")
      .File("holiday.jpg", kPlain, "\xFF\xD8\xFF");
  EXPECT_EQ(Summary(stick.Evidence()), (Lines{"shortcut Recovery.lnk", "payload qjM.chK"}));
}

TEST(WormEvidence, TangerineTurkeyScriptFolderUnderAnyDriveLetter) {
  // A stick's letter changes from computer to computer, so E:, F: and no letter at all must lead
  // to the same script. Case, quotes and the //B option make no difference either.
  for (const char* arguments : {R"(E:\rootdir\x817994.vbs)", R"(F:\ROOTDIR\X817994.VBS)",
                                R"("\rootdir\x817994.vbs" //B)"}) {
    Stick stick;
    stick.Folder("rootdir", kHiddenFolder, {"x817994.vbs"})
        .Link("Photos.lnk", Lnk(R"(C:\Windows\System32\wscript.exe)", arguments));
    EXPECT_EQ(Summary(stick.Evidence()), (Lines{"shortcut Photos.lnk", "payload rootdir\\"}))
        << arguments;
  }
  // The same script as the shortcut's own target, with no interpreter in between, is what an
  // owner's own shortcut into a folder of theirs looks like: Windows opens it as they asked.
  Stick stick;
  stick.Folder("rootdir", kHiddenFolder, {"x817994.vbs"})
      .Link("Photos.lnk", Lnk(R"(E:\rootdir\x817994.vbs)"));
  EXPECT_EQ(Summary(stick.Evidence()), Lines{});
}

TEST(WormEvidence, DorkbotRecyclerPayloadAndTheFolderItOpens) {
  Stick stick;
  // The arguments are split at &: the first command starts the payload, the second opens
  // Documents, which is the twin because Documents.lnk carries its name.
  stick.Folder("RECYCLER", kWormFolder, {"S-1-5-21-1482476501\\winmgr.exe=MZ\x90"})
      .Folder("Documents", kWormFolder)
      .Link("Documents.lnk",
            Lnk(kCmd, R"(/c start RECYCLER\S-1-5-21-1482476501\winmgr.exe & explorer Documents)"));
  const WormEvidence evidence = stick.Evidence();
  // The system's folder of that name stays, its attributes too: only the worm's file goes.
  EXPECT_EQ(Summary(evidence),
            (Lines{"shortcut Documents.lnk", "payload RECYCLER\\S-1-5-21-1482476501\\winmgr.exe",
                   "twin Documents\\"}));
}

TEST(WormEvidence, LeavesWhatWindowsMacosLinuxAndOwnersLeaveAlone) {
  // readable stays false here. tool.exe does exist on the drive, so the arguments would lead to a
  // file if they were followed.
  Shortcut unreadable;
  unreadable.problem = "The file is too short to be a shortcut.";
  unreadable.arguments = "/c start tool.exe";  // never trusted from an unreadable shortcut
  Shortcut relative = Lnk(R"(E:\tool.exe)");
  relative.relativePath = R"(.\tool.exe)";
  Shortcut shellPlace;
  shellPlace.readable = true;  // This PC: an ID list with no path
  // Backup.lnk names scripts\backup.vbs, but the drive's scripts folder holds other.vbs, so
  // nothing here is started. Tool.lnk does reach a file of the drive, but as its own visible
  // target, which is what an ordinary shortcut does. Console.lnk and Echo.lnk name no entry at
  // all.
  Stick stick;
  stick.Folder("System Volume Information", kWormFolder, {"IndexerVolumeGuid"})
      .Folder("$RECYCLE.BIN", kWormFolder)
      .Folder("RECYCLER", kWormFolder, {"S-1-5-21-1\\INFO2"})
      .Folder("FOUND.000", kWormFolder, {"FILE0000.CHK"})
      .Folder(".Trashes", kHiddenFolder)
      .Folder(".fseventsd", kHiddenFolder)
      .Folder(".Spotlight-V100", kHiddenFolder)
      .Folder(".Trash-1000", kVisibleFolder)
      .Folder("Private", kHiddenFolder)
      .Folder("scripts", kVisibleFolder, {"other.vbs"})
      .File(".DS_Store", 0x22, "\0\0\0\1Bud1")
      .File("._Report.docx", 0x22, "\0\x05\x16\x07")
      .File("Thumbs.db", kHiddenSystem, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")
      .File("desktop.ini", kHiddenSystem, "[.ShellClassInfo]")
      .File("Report.docx", kPlain, "PK\x03\x04")
      .File("tool.exe", kPlain, "MZ")
      .Link("Projects.lnk", Lnk(R"(C:\Users\ann\Projects)"))
      .Link("Tool.lnk", relative)
      .Link("Console.lnk", Lnk(kCmd))
      .Link("Echo.lnk", Lnk(kCmd, "/k echo hello"))
      .Link("Backup.lnk", Lnk(R"(C:\Windows\System32\wscript.exe)", R"(D:\scripts\backup.vbs)"))
      .Link("Broken.lnk", unreadable)
      .Link("This PC.lnk", shellPlace);
  const WormEvidence evidence = stick.Evidence();
  EXPECT_EQ(Summary(evidence), Lines{});
  EXPECT_FALSE(evidence.WormFound());
}

TEST(WormEvidence, ShowsDocumentsWithTheWormsAttributesEvenWithoutAWorm) {
  Stick stick;
  stick.File("Report.pdf", kHiddenSystem, "%PDF-1.4")
      .File("song.mp3", 0x07, "ID3\x03")
      .File("setup.exe", kHiddenSystem, "MZ")
      .File("update.jar", kHiddenSystem, "PK\x03\x04")  // a program, whatever its content
      .File("readme.txt", kHiddenSystem, "plain text")  // no mark: the attribute rule decides
      .File("photo.jpg", 0x22, "\xFF\xD8\xFF")          // hidden + archive: no worm's value
      .Folder(std::string(kNbsp) + "\u3000", kPlain)    // blank but visible
      .Folder(" ", 0x14);  // blank and system: shown even without a worm
  const WormEvidence evidence = stick.Evidence();
  // Two spaces stand before the backslash: one separates, the other is the folder's name. song.mp3
  // has 0x07, which is hidden and system plus read-only, so the extra bit does not keep it out.
  EXPECT_EQ(Summary(evidence), (Lines{"document Report.pdf", "document song.mp3", "blank  \\"}));
  EXPECT_FALSE(evidence.WormFound());
  EXPECT_TRUE(evidence.RevealInsteadOfDelete("Report.pdf"));
  EXPECT_FALSE(evidence.RevealInsteadOfDelete("setup.exe"));
  EXPECT_EQ(evidence.FindingFor("Report.pdf")->details, "Content: begins like a PDF document\n");
  // The three are Report.pdf, song.mp3 and readme.txt. setup.exe and update.jar are settled by
  // their names, photo.jpg by lacking the system bit.
  EXPECT_EQ(stick.headReads, 3);  // programs by their name are not read
}

// What a shortcut starts is its payload; what it opens afterwards is the owner's unless its
// content is a program or a script, whatever its name says.
TEST(WormEvidence, JudgesWhatAShortcutNamesAsPayloadOrTheOwnersFile) {
  Stick stick;
  // Some documents here look like scripts without being any: thesis.tex has Set and function,
  // notes.md has set and eval, and memo.amr begins with #! as a Unix script does.
  stick.File("x.vbs", kHiddenSystem, "On Error Resume Next\r\nSet s = CreateObject(\"WScript\")")
      .File("a.bin", kPlain, "anything")
      .File("Budget.xlsx", kHiddenSystem, "PK\x03\x04")
      .File("list.txt", 0x02, "milk")
      .File("run.txt", kPlain, "MZ")  // a program under a document's name
      .File("thesis.tex", kHiddenSystem, "\\documentclass{article} Set theory, a function")
      .File("notes.md", kHiddenSystem, "# Notes\nset up the eval board")
      .File("Passwords.kdbx", kHiddenSystem, "\x03\xD9\xA2\x9A\x67\xFB\x4B\xB5")
      .File("memo.amr", kHiddenSystem, "#!AMR\n")
      .Folder("Tools", kVisibleFolder, {"run.bat"})
      .Link("Budget.lnk", Lnk(kCmd,
                              "/c start x.vbs & start a.bin & start Budget.xlsx & start list.txt & "
                              "start run.txt & start thesis.tex & start notes.md & start "
                              "Passwords.kdbx & start memo.amr & start Tools\\run.bat"));
  const WormEvidence evidence = stick.Evidence();
  // a.bin is started too, but it is visible and its content is no program's, so it gets no
  // finding. run.txt is just as visible, but its MZ makes it a payload. list.txt is hidden and no
  // program, so it counts as opened.
  EXPECT_EQ(Summary(evidence),
            (Lines{"shortcut Budget.lnk", "payload x.vbs", "payload run.txt", "opened Budget.xlsx",
                   "opened list.txt", "opened thesis.tex", "opened notes.md",
                   "opened Passwords.kdbx", "opened memo.amr"}));
  EXPECT_EQ(
      evidence.FindingFor("memo.amr")->details,
      "Opened by the worm shortcut: Budget.lnk\nContent: begins like a voice recording (AMR)\n");
}

// What "start" hands on is the payload by its content alone, never by its name or its place in
// the line; a shortcut that starts a hidden entry is a worm's all the same.
TEST(WormEvidence, WhatStartIsHandedIsThePayloadOnlyByItsContent) {
  Stick stick;
  // Thumb.db is a payload because its text creates a script object; the empty notes.txt gives no
  // such sign and stays the owner's.
  stick.File("Thumb.db", kHiddenSystem, "Set s = CreateObject(\"WScript.Shell\")")
      .File("notes.txt", kHiddenSystem, "")
      .Link("Music.lnk", Lnk(kCmd, "/c start Thumb.db & start notes.txt"));
  EXPECT_EQ(Summary(stick.Evidence()),
            (Lines{"shortcut Music.lnk", "payload Thumb.db", "opened notes.txt"}));

  Stick first;  // a hidden text file listed before the payload is opened, not run
  first.File("notes.txt", kHiddenSystem, "")
      .File("x.js", kHiddenSystem, "var s = new ActiveXObject('WScript.Shell');")
      .Link("x.lnk", Lnk(kCmd, "/c start notes.txt & start x.js"));
  EXPECT_EQ(Summary(first.Evidence()),
            (Lines{"shortcut x.lnk", "payload x.js", "opened notes.txt"}));

  Stick alone;  // only the owner's file, hidden: opening a document runs no code
  // The file is hidden as before, but with no program beside it even the shortcut is left alone.
  alone.File("notes.txt", kHiddenSystem, "").Link("x.lnk", Lnk(kCmd, "/c start notes.txt"));
  EXPECT_EQ(Summary(alone.Evidence()), Lines{});

  Stick visible;  // nothing hidden: the owner's own launcher
  visible.File("notes.txt", kPlain, "").Link("x.lnk", Lnk(kCmd, "/c notepad notes.txt"));
  EXPECT_EQ(Summary(visible.Evidence()), Lines{});
}

// Windows opens a shortcut's own target as its owner asked; owners keep programs in folders they
// hid themselves, so a target in a hidden folder is no worm's mark.
TEST(WormEvidence, AShortcutsOwnTargetInAHiddenOrBlankFolderIsTheOwners) {
  Stick stick;
  // A.lnk to C.lnk point at files that exist here and D.lnk at one that does not; none of them
  // goes through an interpreter such as cmd. Files has the worms' attributes and still gets no
  // finding, since a hidden+system folder is shown only where a worm was found.
  stick.Folder("Files", kWormFolder, {"x.exe"})
      .Folder(kNbsp, kPlain, {"sys.exe"})
      .Folder("Visible", kVisibleFolder, {"app.exe"})
      .Link("A.lnk", Lnk(R"(G:\Files\x.exe)"))
      .Link("B.lnk", Lnk(std::string(R"(G:\)") + kNbsp + R"(\sys.exe)"))
      .Link("C.lnk", Lnk(R"(G:\Visible\app.exe)"))
      .Link("D.lnk", Lnk(R"(G:\Files\missing.exe)"));
  EXPECT_EQ(Summary(stick.Evidence()), Lines{});
}

TEST(WormEvidence, NeverRemovesTheOwnersFolderAPayloadHidesIn) {
  Stick stick;
  stick.Folder("Work", kWormFolder, {"run.exe"})
      .Folder(kNbsp, kWormFolder, {"x.exe"})
      .Link("Work.lnk", Lnk(kCmd, R"(/c Work\run.exe)"))
      .Link("USB.lnk", Lnk(kCmd, std::string("/c \"") + kNbsp + "\\x.exe\""));
  // The worm's programs in them go one by one; the folders stay and come back.
  EXPECT_EQ(Summary(stick.Evidence()),
            (Lines{"shortcut Work.lnk", "shortcut USB.lnk", "payload Work\\run.exe",
                   std::string("payload ") + kNbsp + "\\x.exe", "twin Work\\",
                   std::string("blank ") + kNbsp + "\\"}));
}

TEST(WormEvidence, ShowsHiddenSystemFoldersOnlyWhereAWormWasFound) {
  // Both sticks get the same folders, so the worm added below is the only difference between them.
  // FOUND.012 and .Trashes have the worms' attributes but bear names that systems create, and they
  // stay out even on the infected stick.
  const auto build = [](Stick& stick) {
    stick.Folder("Music", kWormFolder)
        .Folder("Videos", 0x14)         // system without hidden: not the worms' pair
        .Folder("Work", kHiddenFolder)  // the owner's
        .Folder("FOUND.012", kWormFolder)
        .Folder(".Trashes", kWormFolder);
  };
  Stick clean;
  build(clean);
  EXPECT_EQ(Summary(clean.Evidence()), Lines{});
  Stick infected;
  build(infected);
  // The target is a bare cmd without a folder and is recognised all the same. x.vbs is empty, but
  // it is run directly and not handed to start, so it is a payload without any sign in its
  // content.
  infected.File("x.vbs", kHiddenSystem, "").Link("Music.lnk", Lnk("cmd", "/c x.vbs"));
  EXPECT_EQ(Summary(infected.Evidence()),
            (Lines{"shortcut Music.lnk", "payload x.vbs", "twin Music\\"}));
  // Old has no shortcut named after it, unlike Music, so its attributes alone bring it in, after
  // the twins. The new Evidence() call takes in the folder added since the last one.
  infected.Folder("Old", kWormFolder);
  EXPECT_EQ(Summary(infected.Evidence()).back(), "hidden+system Old\\");
}

TEST(WormEvidence, OffersEachEntryOnceAndNeverBothRemovedAndShown) {
  Stick stick;
  stick.Folder("RECYCLER.BIN", kWormFolder, {"x.exe=MZ\x90"})
      .File("y.vbs", kHiddenSystem, "")
      .File("data.txt", kHiddenSystem, "")
      // Both name the folder and run y.vbs and data.txt; that y.vbs.lnk is named after y.vbs
      // saves it from nothing; a shortcut named in another's arguments stays a shortcut.
      .Link("y.vbs.lnk", Lnk(kCmd, R"(/c start RECYCLER.BIN\x.exe & y.vbs & data.txt & Two.lnk)"))
      .Link("Two.lnk", Lnk(kCmd, R"(/c y.vbs & data.txt & RECYCLER.BIN\x.exe & two.LNK)"));
  const WormEvidence evidence = stick.Evidence();
  // data.txt is empty and has a document's ending; it is a payload because the shortcuts run it as
  // a command, where start would only have opened it. y.vbs is also the entry that y.vbs.lnk is
  // named after, but being a payload outweighs being a twin.
  EXPECT_EQ(Summary(evidence),
            (Lines{"shortcut y.vbs.lnk", "shortcut Two.lnk", "payload RECYCLER.BIN\\",
                   "payload y.vbs", "payload data.txt"}));
  EXPECT_EQ(evidence.FindingFor("RECYCLER.BIN")->details,
            "Started by the worm shortcut: y.vbs.lnk and 1 other\n"
            "Holds what it starts: RECYCLER.BIN\\x.exe\n"
            "Holds nothing of yours: only the worm's programs and scripts\n");
  EXPECT_NE(evidence.FindingFor("y.vbs.lnk")
                ->details.find("Starts on this drive: Two.lnk (another worm shortcut)\n"),
            std::string::npos);
}

TEST(WormEvidence, EscapesWhatTheShortcutHoldsInItsDetails) {
  // ESC [2J clears a terminal and U+202E reverses the reading direction, so printed raw either
  // could change what the reader sees.
  Shortcut shortcut = Lnk(kCmd, "/c start x.vbe\r\n\x1b[2J&exit\t");
  shortcut.workingFolder = "\u202E";
  Stick stick;
  stick.File("x.vbe", kHiddenSystem, "#@~^encoded").Link("a\nb.lnk", shortcut);
  const WormEvidence evidence = stick.Evidence();
  // FindingFor takes the raw entry name; the escaping happens in the text alone. The line break in
  // the arguments also ends the name before it, so x.vbe is still found.
  const std::string& details = evidence.FindingFor("a\nb.lnk")->details;
  EXPECT_NE(details.find("Arguments: /c start x.vbe\\r\\n\\e[2J&exit\\t\n"), std::string::npos);
  EXPECT_NE(details.find("Working folder: \\u202e\n"), std::string::npos);
  EXPECT_EQ(evidence.FindingFor("x.vbe")->details,
            "Started by the worm shortcut: a\\nb.lnk\nContent: begins like a program or script\n");
}

// However many names the arguments hold, each path is looked up once: a worm cannot hide its
// payload behind junk names that use up a budget.
TEST(WormEvidence, LooksUpEachPathInAFolderOnce) {
  Stick stick;
  stick.Folder("data", kWormFolder, {"x.exe"});
  for (int i = 0; i < 200; ++i) {
    stick.Link("s" + std::to_string(i) + ".lnk", Lnk(kCmd, "/c data\\x.exe"));
  }
  std::string many = "/c";
  for (int i = 0; i < 1000; ++i) many += " & data\\" + std::to_string(i) + ".exe";
  stick.Link("many.lnk", Lnk(kCmd, many + " & data\\x.exe"));
  const WormEvidence evidence = stick.Evidence();
  EXPECT_EQ(evidence.Findings().size(), 202u);  // 200 + 1 shortcuts, 1 payload folder
  // One lookup of data\x.exe serves all 201 shortcuts; the other 1000 are the numbered names,
  // which do not exist and come before it in many.lnk.
  EXPECT_EQ(stick.lookups, 1 + 1000);
}

TEST(WormEvidence, AnEmptyRootHasNoFindings) {
  Stick stick;
  const WormEvidence evidence = stick.Evidence();
  EXPECT_TRUE(evidence.Findings().empty());
  // An entry without a finding gives null, so a caller must test the pointer before reading
  // details.
  EXPECT_EQ(evidence.FindingFor(""), nullptr);
}

TEST(WormShortcutDetails, ShowsEachPlaceOnceAndCutsPaddedArguments) {
  Shortcut unreadable;
  unreadable.problem = "The link info reaches past the end of the file.";
  EXPECT_EQ(DescribeShortcut(unreadable),
            "Shortcut: cannot be read (The link info reaches past the end of the file.)\n");
  // A default Shortcut counts as unreadable and has no problem text, so the fallback wording
  // appears.
  EXPECT_EQ(DescribeShortcut(Shortcut{}), "Shortcut: cannot be read (no reason given)\n");

  Shortcut shellPlace;
  shellPlace.readable = true;
  EXPECT_EQ(DescribeShortcut(shellPlace), "Target: none (a shell place)\n");

  // 399 + 2 + 5000 + 1 bytes make 5402. The accented letter takes bytes 400 and 401, and the shown
  // part stops before it, so no half character is printed.
  Shortcut padded = Lnk(kCmd, std::string(399, ' ') + "\u00E9" + std::string(5000, ' ') + "\xFF");
  padded.environmentTarget = R"(%windir%\system32\cmd.exe)";
  padded.relativePath = R"(..\..\Windows\System32\cmd.exe)";
  EXPECT_EQ(DescribeShortcut(padded),
            "Target: C:\\Windows\\System32\\cmd.exe\n"
            "Target: %windir%\\system32\\cmd.exe\n"
            "Relative path: ..\\..\\Windows\\System32\\cmd.exe\n"
            "Arguments: " +
                std::string(399, ' ') + "... (5402 bytes in all)\n");
  // A lone 0xFF is not valid UTF-8 and is written out as \xff.
  padded.arguments = "x\xFFy";
  EXPECT_NE(DescribeShortcut(padded).find("Arguments: x\\xffy\n"), std::string::npos);
}

TEST(WormQuestions, AskInTheStyleOfTheOtherQuestions) {
  const struct {
    // The kind picks title and wording: shortcuts and payloads ask for deletion, the other kinds
    // here ask to show the entry again. Both strings are compared exactly, down to the trailing
    // space of a title.
    Finding finding;
    const char* title;
    const char* text;
  } cases[] = {
      {{FindingKind::kWormShortcut, "X.lnk", {}, false, "", ""},
       "RAV EVAVO REDOVER ",
       "Worm shortcut <X.lnk> found with high risk, delete it  ?"},
      {{FindingKind::kWormPayload, "helper.vbe", {}, false, "", ""},
       "RAV EVAVO REDOVER ",
       "Worm payload <helper.vbe> found with high risk, delete it  ?"},
      {{FindingKind::kWormPayload, "_", {"x.vbs"}, false, "", ""},
       "RAV EVAVO REDOVER ",
       "Worm payload <_\\x.vbs> found with high risk, delete it  ?"},
      {{FindingKind::kHiddenTwin, "Report.docx", {}, false, "", ""},
       "HIDDEN FILE RESTORER ",
       "<Report.docx> was hidden by a worm, make it visible again ?"},
      {{FindingKind::kHiddenDocument, "a\rb.pdf", {}, false, "", ""},
       "HIDDEN FILE RESTORER ",
       "<a\\rb.pdf> was hidden by a worm, make it visible again ?"},
      {{FindingKind::kBlankFolder, "\u00A0 ", {}, true, "Recovered files", ""},
       "HIDDEN FILE RESTORER ",
       "A hidden folder with a blank name <U+00A0 U+0020> was found, make it visible again as "
       "\"Recovered files\" ?"},
  };
  for (const auto& c : cases) {
    // A path inside a payload folder is joined to its name, so _ with x.vbs reads _\x.vbs. A blank
    // name is spelt as code points, because printed as it is it would show nothing.
    const WormQuestion question = QuestionFor(c.finding);
    EXPECT_EQ(question.title, c.title);
    EXPECT_EQ(question.text, c.text);
  }
}

}  // namespace
}  // namespace dw::scan
