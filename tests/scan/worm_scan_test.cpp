// The whole scan on sticks that today's shortcut worms left behind, in memory: what is asked,
// in which order, and what Yes and No leave on the stick.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/recording_dialogs.h"
#include "fakes/shortcut_writer.h"
#include "scan/drive_scan.h"
#include "scan/keep_before_removal.h"
#include "scan/texts/worm_questions.h"

namespace dw::scan {
namespace {

using platform::Answer;

const std::string kCmd = "C:\\Windows\\system32\\cmd.exe";
const std::string kPdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj";

std::string Shortcut(const std::string& target, const std::string& arguments) {
  fakes::ShortcutSpec spec;
  spec.idListPath = target;
  spec.linkInfoPath = target;
  spec.arguments = arguments;
  spec.iconLocation = "%SystemRoot%\\system32\\SHELL32.dll";
  spec.iconIndex = 3;
  return fakes::WriteShortcut(spec);
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class WormScanTest : public ::testing::Test {
 protected:
  WormScanTest() {
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
    fs.AddDrive("E:");
  }
  void Scan() { StartScanning({fs, dialogs, clock, "C:\\App\\scan.log"}, caption, list, "E:"); }
  std::vector<std::string> Asked() const {
    std::vector<std::string> texts;
    for (const auto& q : dialogs.Questions()) texts.push_back(q.title + "|" + q.text);
    return texts;
  }

  // The VBS shortcut worm: the owner's file and folder hidden + system, a shortcut of the same
  // name in their place, the script hidden + system beside them.
  void PlantVbsWorm() {
    fs.AddFile("E:\\Report.docx", 0x26, "PK\x03\x04" + std::string(40, 'd'));
    fs.AddFile("E:\\Report.docx.lnk", 0x20,
               Shortcut(kCmd, "/c start helper.vbe&start Report.docx&exit"));
    fs.AddFolder("E:\\Photos", 0x16);
    fs.AddFile("E:\\Photos\\beach.jpg", 0x20, "\xff\xd8\xff\xe0");
    fs.AddFile("E:\\Photos.lnk", 0x20,
               Shortcut(kCmd, "/c start helper.vbe&start explorer Photos&exit"));
    fs.AddFile("E:\\helper.vbe", 0x26, "#@~^ encoded script");
    // The owner's own shortcut and hidden folder stay out of it.
    fs.AddFile("E:\\Notes.lnk", 0x20, Shortcut("C:\\Users\\ann\\Notes", ""));
    fs.AddFolder("E:\\private", 0x12);
  }

  fakes::MemoryFileSystem fs;
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList list;
};

TEST_F(WormScanTest, YesToAllRemovesTheWormAndBringsBackWhatItHid) {
  PlantVbsWorm();
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();
  EXPECT_EQ(Asked(), (std::vector<std::string>{
                         "VIRUS FILE REMOVER |Malicious file E:\\helper.vbe found delete it  ?",
                         "RAV EVAVO REDOVER |Worm shortcut <Report.docx.lnk> found with high "
                         "risk, delete it  ?",
                         "RAV EVAVO REDOVER |Worm shortcut <Photos.lnk> found with high risk, "
                         "delete it  ?",
                         "HIDDEN FILE RESTORER |<Report.docx> was hidden by a worm, make it "
                         "visible again ?",
                         "HIDDEN FILE RESTORER |<Photos> was hidden by a worm, make it visible "
                         "again ?",
                     }));
  EXPECT_EQ(Sorted(fs.Names("E:\\")),
            (std::vector<std::string>{"Notes.lnk", "Photos", "Report.docx", "private"}));
  EXPECT_EQ(*fs.AttributesOf("E:\\Report.docx"), 0x20u);
  EXPECT_EQ(*fs.AttributesOf("E:\\Photos"), 0x10u);
  EXPECT_EQ(*fs.AttributesOf("E:\\private"), 0x12u);
  EXPECT_EQ(fs.ContentOf("E:\\Photos\\beach.jpg"), "\xff\xd8\xff\xe0");
  EXPECT_EQ(caption.text, "Virus Removed Successfully");
  ASSERT_FALSE(dialogs.Messages().empty());
  EXPECT_EQ(dialogs.Messages().back().text, "2 hidden items are visible again.");
  // The details show what the shortcut starts, escaped.
  EXPECT_NE(dialogs.Questions()[1].details.find("helper.vbe"), std::string::npos);
}

// Keeps nothing, but notes what the scan said each entry was.
class KindKeeper : public KeepBeforeRemoval {
 public:
  void Keep(platform::OpenedRoot&, const std::string&, const std::string& name, const std::string&,
            bool, KeptKind kind, platform::WorkProgress*) override {
    kinds[name] = kind;
  }
  void RemoveKept(platform::OpenedRoot& opened, const std::string& name,
                  const std::function<void()>& beforeEach) override {
    if (opened.Facts(name).isFolder) return opened.RemoveFolderTreeWithCheck(name, beforeEach);
    opened.RemoveFile(name);
  }
  void RemovalFailed(platform::OpenedRoot&, const std::string&) override {}
  void Unkeep() override {}
  std::map<std::string, KeptKind> kinds;
};

// The store is told what each kept entry was: a worm's shortcut, its program (whichever rule
// asked about it), or an entry of the older rules.
TEST_F(WormScanTest, EachKeptEntryIsToldWhatItWas) {
  PlantVbsWorm();
  fs.AddFile("E:\\autorun.inf", 0x27, "[autorun]\r\nopen=helper.vbe\r\n");
  KindKeeper keeper;
  dialogs.whenScriptEnds = Answer::kYes;
  ScanServices services{fs, dialogs, clock, "C:\\App\\scan.log"};
  services.keeper = &keeper;
  StartScanning(services, caption, list, "E:");
  EXPECT_EQ(keeper.kinds, (std::map<std::string, KeptKind>{
                              {"autorun.inf", KeptKind::kRuled},
                              {"helper.vbe", KeptKind::kWormPayload},
                              {"Report.docx.lnk", KeptKind::kWormShortcut},
                              {"Photos.lnk", KeptKind::kWormShortcut},
                          }));
}

TEST_F(WormScanTest, NoToAllChangesNothing) {
  PlantVbsWorm();
  const std::vector<std::string> before = fs.Names("E:\\");
  dialogs.whenScriptEnds = Answer::kNo;
  Scan();
  EXPECT_EQ(dialogs.Questions().size(), 5u);
  EXPECT_EQ(fs.Names("E:\\"), before);
  EXPECT_EQ(*fs.AttributesOf("E:\\Report.docx"), 0x26u);
  EXPECT_EQ(*fs.AttributesOf("E:\\Photos"), 0x16u);
  EXPECT_EQ(caption.text, "Threats Left on E: (3 threats found, none removed)");
  EXPECT_TRUE(dialogs.Messages().empty());
}

// PlugX hides the owner's files in a folder whose name shows as nothing; it comes back with a
// name every file manager shows, never over one that is taken.
TEST_F(WormScanTest, ABlankNamedFolderComesBackUnderAReadableName) {
  fs.AddFolder("E:\\\xc2\xa0", 0x16);
  fs.AddFile("E:\\\xc2\xa0\\thesis.pdf", 0x20, kPdf);
  fs.AddFolder("E:\\Recovered files", 0x10);
  fs.AddFolder("E:\\RECYCLER.BIN", 0x16);
  fs.AddFolder("E:\\RECYCLER.BIN\\files", 0x10);
  fs.AddFile("E:\\RECYCLER.BIN\\files\\AvastSvc.exe", 0x20, "MZ");
  fs.AddFile("E:\\KINGSTON.lnk", 0x20,
             Shortcut(kCmd, "/q /c \"RECYCLER.BIN\\files\\AvastSvc.exe\""));
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();
  EXPECT_EQ(Sorted(fs.Names("E:\\")),
            (std::vector<std::string>{"Recovered files", "Recovered files 2"}));
  EXPECT_EQ(fs.ContentOf("E:\\Recovered files 2\\thesis.pdf"), kPdf);
  EXPECT_EQ(*fs.AttributesOf("E:\\Recovered files 2"), 0x10u);
}

// A hidden document with the worms' attribute values is the owner's: shown, never deleted. A
// program with the same values is still offered for removal as before.
TEST_F(WormScanTest, AHiddenDocumentIsShownAndAHiddenProgramStillOffered) {
  fs.AddFile("E:\\thesis.pdf", 38, kPdf);
  fs.AddFile("E:\\svchost.exe", 38, "MZ\x90");
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();
  EXPECT_EQ(fs.Names("E:\\"), (std::vector<std::string>{"thesis.pdf"}));
  EXPECT_EQ(*fs.AttributesOf("E:\\thesis.pdf"), 32u);
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_EQ(dialogs.Questions()[0].text, "Malicious file E:\\svchost.exe found delete it  ?");
  EXPECT_EQ(dialogs.Questions()[1].title, kRevealTitle);
}

}  // namespace
}  // namespace dw::scan
