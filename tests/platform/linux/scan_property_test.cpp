// Random roots with random answers on the real Linux file system: exactly the entries answered
// Yes are gone, everything else is unchanged byte for byte, nothing outside the root is touched,
// and the summary and the one new scan.log line say what happened.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/recording_dialogs.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/scratch_folder.h"
#include "platform/linux/tree_snapshot.h"
#include "scan/drive_scan.h"
#include "scan/scan_history.h"

namespace dw::platform::linux_backend {
namespace {

using dw::testing::Differences;
using dw::testing::MakeFolder;
using dw::testing::MakeLink;
using dw::testing::ReadFile;
using dw::testing::ScratchFolder;
using dw::testing::SnapshotTree;
using dw::testing::Touched;
using dw::testing::WriteFile;

constexpr unsigned kSeeds = 300;

const std::string kRemovalLine =
    "USB was scanned on 8/31/2021 3:05:09 PM and viruses were found and removed.";
const std::string kNoThreatLine =
    "USB was scanned on 8/31/2021 3:05:09 PM and no viruses/threats were found.";

// Names a worm, a careless user or a hostile stick may leave in a root: the rules' names in
// several spellings, names that read as paths on Windows, control bytes and non-UTF-8 bytes.
const std::vector<std::string> kNames = {"Recycler",
                                         "RECYCLER",
                                         "recycler",
                                         "System",
                                         "system",
                                         "Recycler.exe",
                                         "recycler.EXE",
                                         "System.exe",
                                         "SYSTEM.EXE",
                                         "Purger.exe",
                                         "purger.exe",
                                         "Autorun.inf",
                                         "AUTORUN.INF",
                                         "autorun.inf",
                                         "AutoRun.Inf",
                                         "a\\passwd",
                                         "a",
                                         "Documents",
                                         "Documents\\x.doc",
                                         "readme.txt",
                                         "photo.jpg",
                                         ".hidden",
                                         "esc\x1b[2J.exe",
                                         "line\nbreak",
                                         "bad\xff\xfe.exe",
                                         "bell\a\b.txt",
                                         "cr\rname",
                                         "a\\x5cpasswd",
                                         "\\",
                                         "sp ace .exe"};

// Attribute words as Samba writes them; "" writes none, "junk" is a value nobody wrote.
const std::vector<std::string> kAttributes = {"",     "",     "0x0",  "0x2",  "0x3",
                                              "0x6",  "0x7",  "0x20", "0x22", "0x23",
                                              "0x26", "0x27", "0x86", "0x2F", "junk"};

// The name a question's details give on their first line, below `root` (where the entry really
// is, on Linux), unescaped.
std::string NameInDetails(const std::string& details, const std::string& root) {
  const std::string head = "Path: " + root + "/";
  // Names are shown on one line, whatever line breaks they hold.
  const std::string shown = details.substr(head.size(), details.find('\n') - head.size());
  // Names are shown escaped: "\\xNN" for a byte, C-style letters for control characters.
  std::string name;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::string letters = "abtnvfre";
    const std::string controls = "\a\b\t\n\v\f\r\x1b";
    if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(shown[i + 2])) != 0 &&
        std::isxdigit(static_cast<unsigned char>(shown[i + 3])) != 0) {
      name += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else if (shown[i] == '\\' && i + 1 < shown.size() &&
               letters.find(shown[i + 1]) != std::string::npos) {
      name += controls[letters.find(shown[i + 1])];
      ++i;
    } else {
      name += shown[i];
    }
  }
  return name;
}

// The planted names that match a rule's name are ASCII: compared letter by letter here.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The test's own statement of the rules, so that a wrong rule in the code cannot move the
// expectation with it. The named files, in the order their passes ask:
const std::vector<std::string> kThreatNames = {"Recycler.exe", "System.exe", "Purger.exe",
                                               "Autorun.inf"};

// The attribute words the worms leave: read-only+hidden (3), hidden+system (6),
// read-only+hidden+system (7) and the last two with archive (38, 39), whatever else is set
// beyond read-only, hidden, system, directory and archive (0x37).
bool WormAttributes(std::uint32_t value) {
  switch (value & 0x37) {
    case 3:
    case 6:
    case 7:
    case 38:
    case 39:
      return true;
    default:
      return false;
  }
}

struct Planted {
  enum Kind { kFile, kFolder, kLink } kind;
  std::string attributes;  // user.DOSATTRIB text, "" for none
};

class ScanProperty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dw::testing::KeepsDosAttrib(work.Path())) {
      GTEST_SKIP() << "the build folder's file system keeps no user xattrs";
    }
    MakeFolder(outside.Path() + "/target");
    WriteFile(outside / "target/inside.txt", "outside");
    WriteFile(outside / "target.exe", "outside program");
  }

  // One root, one answer script, one scan; false after the first failed expectation.
  void RunOnce(unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::string root = work / ("root" + std::to_string(seed));
    MakeFolder(root);

    std::map<std::string, Planted> planted;
    const std::size_t count = 1 + pick(12);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string name = kNames[pick(kNames.size())];
      if (planted.count(name) != 0) continue;
      const std::string path = root + "/" + name;
      Planted entry{static_cast<Planted::Kind>(pick(5) < 3 ? 0 : pick(2) + 1),
                    kAttributes[pick(kAttributes.size())]};
      if (entry.kind == Planted::kFile) {
        std::string content(pick(64), '\0');
        for (char& c : content) c = static_cast<char>(random());
        WriteFile(path, content);
      } else if (entry.kind == Planted::kFolder) {
        MakeFolder(path);
        WriteFile(path + "/inner.exe", name);
        // What "a\passwd" or "Documents\x.doc" would reach if a name were read as a path.
        WriteFile(path + "/passwd", "the user's own file");
        WriteFile(path + "/x.doc", "the user's own document");
        if (pick(2) == 0) {
          MakeFolder(path + "/S-1-5");
          WriteFile(path + "/S-1-5/passwd", "p");
        }
        if (pick(2) == 0) MakeLink(outside / "target", path + "/out");
      } else {
        const char* targets[] = {"target", "target.exe", "missing"};
        MakeLink(outside / targets[pick(3)], path);
        entry.attributes.clear();  // a link keeps no user xattrs
      }
      if (!entry.attributes.empty()) {
        ASSERT_TRUE(dw::testing::SetDosAttrib(path, entry.attributes));
      }
      planted[name] = entry;
    }

    fakes::RecordingDialogs dialogs;
    for (int i = 0; i < 40; ++i)
      dialogs.answers.push_back(pick(2) == 0 ? Answer::kYes : Answer::kNo);
    dialogs.whenScriptEnds = pick(2) == 0 ? Answer::kYes : Answer::kNo;
    std::vector<std::pair<std::string, bool>> asked;  // name, answered Yes
    dialogs.onShow = [&](const fakes::RecordingDialogs::Box& box) {
      if (box.kind != fakes::RecordingDialogs::Box::Kind::kQuestion) return;
      const bool yes = dialogs.answers.empty() ? dialogs.whenScriptEnds == Answer::kYes
                                               : dialogs.answers.front() == Answer::kYes;
      asked.emplace_back(NameInDetails(box.details, root), yes);
    };

    const auto rootBefore = SnapshotTree(root);
    const auto outsideBefore = SnapshotTree(outside.Path());
    const std::string log = outside / "scan.log";
    const std::string logBefore = ReadFile(log);
    LinuxFileSystem fs([&](const std::string& core) -> std::optional<std::string> {
      if (core == "E:") return root;
      return std::nullopt;
    });
    fakes::FixedClock clock;
    fakes::FakeCaption caption;
    fakes::FakeHistoryList history;
    scan::StartScanning({fs, dialogs, clock, log}, caption, history, "E:");

    ASSERT_TRUE(dialogs.Reports().empty()) << dialogs.Reports()[0].text;

    // The questions a model of the rules expects, pass by pass (listing order is the file
    // system's, so each pass is compared as a set).
    std::multiset<std::string> folders, files;
    std::vector<std::string> named;
    std::set<std::string> removed;
    for (const auto& [name, yes] : asked) {
      if (yes) removed.insert(name);
    }
    for (const auto& [name, entry] : planted) {
      if (entry.kind == Planted::kFolder && (name == "Recycler" || name == "System")) {
        folders.insert(name);
      }
    }
    for (const std::string& threat : kThreatNames) {
      for (const auto& [name, entry] : planted) {
        if (entry.kind != Planted::kFolder && SameIgnoringCase(name, threat)) {
          named.push_back(threat);
        }
      }
    }
    // A named file confirmed in its own pass is not there for the file pass.
    std::set<std::string> takenByName;
    for (std::size_t i = folders.size(); i < folders.size() + named.size() && i < asked.size();
         ++i) {
      if (asked[i].second) takenByName.insert(asked[i].first);
    }
    for (const auto& [name, entry] : planted) {
      if (entry.kind != Planted::kFile || entry.attributes.empty() || entry.attributes == "junk") {
        continue;
      }
      const auto value = static_cast<std::uint32_t>(std::stoul(entry.attributes, nullptr, 16));
      if (WormAttributes(value) && takenByName.count(name) == 0) {
        files.insert(name);
      }
    }
    const auto questions = dialogs.Questions();
    ASSERT_EQ(questions.size(), folders.size() + named.size() + files.size());
    std::multiset<std::string> askedFolders, askedFiles;
    std::vector<std::string> askedNamed;
    for (std::size_t i = 0; i < questions.size(); ++i) {
      const std::string name = asked[i].first;
      if (i < folders.size()) {
        askedFolders.insert(name);
        EXPECT_EQ(questions[i].text, "Folder <" + name + "> found with high risk, delete it  ?");
      } else if (i < folders.size() + named.size()) {
        for (const std::string& threat : kThreatNames) {
          if (SameIgnoringCase(name, threat)) askedNamed.push_back(threat);
        }
      } else {
        askedFiles.insert(name);
        EXPECT_EQ(questions[i].title, "VIRUS FILE REMOVER ");
      }
    }
    EXPECT_EQ(askedFolders, folders);
    EXPECT_EQ(askedNamed, named);
    EXPECT_EQ(askedFiles, files);

    // Exactly the entries answered Yes are gone; everything else is as it was, byte for byte,
    // attribute for attribute and to the nanosecond, but for the root folder, which is written
    // when an entry leaves it.
    const auto rootAfter = SnapshotTree(root);
    auto expected = removed.empty() ? rootBefore : Touched(rootBefore, rootAfter, "");
    for (const std::string& name : removed) {
      const std::string prefix = "/" + name;
      for (auto it = expected.begin(); it != expected.end();) {
        const bool inside = it->first == prefix || it->first.rfind(prefix + "/", 0) == 0;
        it = inside ? expected.erase(it) : std::next(it);
      }
    }
    EXPECT_EQ(Differences(expected, rootAfter), "");
    // Outside only the log changed, and its folder when the first scan made it.
    auto outsideAfter = SnapshotTree(outside.Path());
    outsideAfter.erase("/scan.log");
    auto outsideWas = logBefore.empty() ? Touched(outsideBefore, outsideAfter, "") : outsideBefore;
    outsideWas.erase("/scan.log");
    EXPECT_EQ(Differences(outsideWas, outsideAfter), "");

    // The summary tells how many of the entries offered went: all, none, or some.
    std::set<std::string> offered;
    for (const auto& [name, yes] : asked) offered.insert(name);
    const int found = static_cast<int>(offered.size()), gone = static_cast<int>(removed.size());
    const std::string date = "8/31/2021 3:05:09 PM";
    std::string line = kNoThreatLine, captionText = "No Threats Found on E:";
    if (found > 0 && gone == found) {
      line = kRemovalLine;
      captionText = "Virus Removed Successfully";
    } else if (found > 0 && gone == 0) {
      line = scan::ThreatsLeftLine(date, found);
      captionText = "Threats Left on E: (" + scan::ThreatCount(found) + " found, none removed)";
    } else if (found > 0) {
      line = scan::SomeRemovedLine(date, gone, found - gone);
      captionText = "Threats Left on E: (" + scan::ThreatCount(found) + " found, " +
                    std::to_string(gone) + " removed)";
    }
    EXPECT_EQ(caption.text, captionText);
    EXPECT_EQ(ReadFile(log), logBefore + line + "\r\n");
    EXPECT_EQ(history.items, std::vector<std::string>{line});
  }

  ScratchFolder work;
  ScratchFolder outside;
};

// A fixed set of seeds, so a failure names a seed that fails again; CTest's time-out bounds
// the run.
TEST_F(ScanProperty, RandomRootsWithRandomAnswersLoseExactlyWhatWasConfirmed) {
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunOnce(seed);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace dw::platform::linux_backend
