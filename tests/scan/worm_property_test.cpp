// Random sticks in memory: the owner's files of many kinds (documents, data, programs and
// scripts), hidden or not by the owner's own choice, some in folders, with the owner's own
// shortcuts to them, and the traces of none, one or two worm families under random names. On
// every one, nothing of the owner's or the system's is offered for deletion, every worm
// shortcut and payload is, and every entry a worm hid is offered to be made visible; after a
// clean that leaves some of the worm's traces unticked, a rescan still offers every worm
// shortcut left. Each stick is built from a seed the trace prints, so a failing one can be
// built again.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "scan/readers/blank_names.h"
#include "scan/readers/system_made_names.h"
#include "scan/rules/threat_rules.h"
#include "scan/rules/worm_evidence.h"
#include "worm_stick_survey.h"

namespace dw::scan {
namespace {

using namespace testing_stick;

// What a planted stick must come to.
struct Planted {
  Stick stick;
  std::set<std::string> worm;       // paths that must be offered for deletion
  std::set<std::string> owners;     // paths that must never be
  std::set<std::string> toShow;     // root entries that must be offered to be made visible
  std::set<std::string> rootFiles;  // the owner's root files, for the attribute rule
  std::map<std::string, std::uint32_t> attributes;
  std::set<std::string> wormLinks;  // the worm's shortcuts
  // For each: what it starts, and whether it is still known for the worm's once that is gone.
  std::map<std::string, std::pair<std::string, bool>> linkPayloads;
  bool documents = false;  // the owner's root files are all documents and data
};

class StickMaker {
 public:
  explicit StickMaker(unsigned seed) : random_(seed) {}

  Planted Make() {
    Planted p;
    const int owners = Pick(1, 8);
    std::vector<std::string> rootNames;
    // Owners hide things too: hidden only, or hidden + system as some tools do.
    static constexpr std::uint32_t kFileAttributes[] = {0x20, 0x20, 0x20, 0x22, 0x26};
    static constexpr std::uint32_t kFolderAttributes[] = {0x10, 0x10, 0x12, 0x16};
    const bool programs = Pick(0, 2) == 0;  // the owner keeps programs and scripts too
    for (int i = 0; i < owners; ++i) {
      if (programs && Pick(0, 3) == 0) {
        const bool script = Pick(0, 1) == 0;
        const std::string name = FreshName(script ? (Pick(0, 1) ? "bat" : "vbs") : "exe");
        files_.push_back({name, kFileAttributes[Pick(0, 4)],
                          script ? Script("the owner's " + name) : Program("the owner's " + name)});
        continue;
      }
      const std::string name = FreshName(Pick(0, 3) == 0 ? "" : Extension());
      if (Pick(0, 3) == 0) {
        folders_.push_back({name, kFolderAttributes[Pick(0, 3)], Inside(programs)});
      } else {
        files_.push_back({name, kFileAttributes[Pick(0, 4)], Content(name)});
      }
    }
    p.documents = !programs;
    OwnersShortcuts();
    const int families = Pick(0, 2);
    for (int f = 0; f < families; ++f) Family(p, Pick(0, 4));
    for (const FolderPlan& folder : folders_) {
      std::vector<std::string> inside;
      for (const auto& [path, bytes] : folder.inside) {
        inside.push_back(path + "=" + bytes);
        p.owners.insert(folder.name + "\\" + path);
      }
      for (const auto& [path, bytes] : folder.worm) {
        inside.push_back(path + "=" + bytes);
        p.worm.insert(folder.name + "\\" + path);
      }
      p.stick.Folder(folder.name, folder.attributes, inside);
      // The system's folders stay whatever a worm put in them; only its files go.
      if (!folder.isWorms || IsSystemFolderName(folder.name)) p.owners.insert(folder.name);
      if (folder.isWorms && !IsSystemFolderName(folder.name)) p.worm.insert(folder.name);
    }
    for (const FilePlan& file : files_) {
      p.stick.File(file.name, file.attributes, file.bytes);
      (file.isWorms ? p.worm : p.owners).insert(file.name);
      if (!file.isWorms) p.rootFiles.insert(file.name);
      p.attributes[file.name] = file.attributes;
    }
    for (auto& [name, shortcut] : links_) {
      p.stick.Link(name, shortcut);
      p.worm.insert(name);
      p.wormLinks.insert(name);
    }
    for (auto& [name, shortcut] : ownersLinks_) {
      p.stick.Link(name, shortcut);
      p.owners.insert(name);
    }
    p.stick.Label(label_);
    p.linkPayloads = linkPayloads_;
    p.toShow = toShow_;
    return p;
  }

 private:
  struct FilePlan {
    std::string name;
    std::uint32_t attributes;
    std::string bytes;
    bool isWorms = false;
  };
  struct FolderPlan {
    std::string name;
    std::uint32_t attributes;
    std::vector<std::pair<std::string, std::string>> inside;  // the owner's
    std::vector<std::pair<std::string, std::string>> worm = {};
    bool isWorms = false;
  };

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string FreshName(const std::string& extension) {
    static constexpr const char* kWords[] = {"Report", "thesis", "beach", "Budget", "notes",
                                             "Photos", "School", "music", "Work",   "CV",
                                             "plan",   "draft",  "data",  "Tools",  "x"};
    for (;;) {
      std::string name = kWords[Pick(0, 14)];
      if (Pick(0, 1) == 1) name += std::to_string(Pick(1, 99));
      if (!extension.empty()) name += "." + extension;
      if (used_.insert(Folded(name)).second) return name;
    }
  }
  static std::string Folded(const std::string& name) {
    std::string folded;
    AppendFolded(folded, name);
    return folded;
  }
  std::string Extension() {
    static constexpr const char* kKinds[] = {"docx", "pdf", "jpg", "txt", "md",   "tex",
                                             "kdbx", "amr", "dat", "bin", "xlsx", "mp3"};
    return kKinds[Pick(0, 11)];
  }
  // The owner's content: documents by their marks, or text and data with none; never a
  // program or a script (that an owner's script hidden and opened by a worm goes with the worm
  // is the rule's known cost, left out here).
  std::string Content(const std::string& name) {
    const std::string_view ext = dw::scan::Extension(name);
    if (ext == "pdf") return "%PDF-1.7 " + name;
    if (ext == "docx" || ext == "xlsx") return std::string("PK\x03\x04", 4) + name;
    if (ext == "jpg") return std::string("\xFF\xD8\xFF\xE0", 4) + name;
    if (ext == "mp3") return "ID3" + name;
    if (ext == "amr") return "#!AMR\n" + name;
    if (ext == "kdbx") return std::string("\x03\xD9\xA2\x9A", 4) + name;
    return Pick(0, 1) == 0 ? "plain words about " + name : std::string("\x13\x00\x37", 3) + name;
  }
  std::vector<std::pair<std::string, std::string>> Inside(bool programs = false) {
    std::vector<std::pair<std::string, std::string>> inside;
    const int n = Pick(0, 3);
    for (int i = 0; i < n; ++i) {
      if (programs && Pick(0, 2) == 0) {
        const std::string name = "tool" + std::to_string(i) + ".exe";
        inside.push_back({name, Program("the owner's " + name)});
        continue;
      }
      const std::string name = "f" + std::to_string(i) + "." + Extension();
      inside.push_back({name, Content(name)});
    }
    return inside;
  }
  // The owner's own shortcuts, straight to a document or program of theirs, in the root or in
  // a folder hidden or not.
  void OwnersShortcuts() {
    for (const FilePlan& file : files_) {
      if (Pick(0, 2) != 0) continue;
      const std::string name = FreshName("lnk");
      ownersLinks_.push_back({name, Lnk(R"(E:\)" + file.name)});
    }
    for (const FolderPlan& folder : folders_) {
      if (folder.inside.empty() || Pick(0, 1) != 0) continue;
      const std::string name = FreshName("lnk");
      ownersLinks_.push_back({name, Lnk(R"(E:\)" + folder.name + "\\" + folder.inside[0].first)});
    }
  }
  static std::string Script(const std::string& tag) {
    return "On Error Resume Next\r\nSet s = CreateObject(\"WScript.Shell\") '" + tag;
  }
  static std::string Program(const std::string& tag) {
    return std::string("MZ\x90\x00\x03\x00", 6) + "This program " + tag;
  }
  // A worm shortcut and what it starts: with `evident`, what it still names on the stick tells
  // it is the worm's once that is gone (it opens an entry after it, is named after the drive,
  // or starts it in a folder that stays hidden).
  void Link(const std::string& name, const std::string& target, const std::string& arguments,
            const std::string& payload, bool evident) {
    links_.push_back({name, Lnk(target, arguments)});
    linkPayloads_[name] = {payload, evident};
    used_.insert(Folded(name));
  }
  std::string LinkName(const std::string& base) {
    std::string name = base + ".lnk";
    return used_.count(Folded(name)) == 0 ? name : FreshName("lnk");
  }

  void Family(Planted& p, int kind) {
    switch (kind) {
      case 0:
        return VbsWorm();
      case 1:
        return Gamarue();
      case 2:
        return RecyclerPayload();
      case 3:
        return PayloadInTheOwnersFolder();
      default:
        return Clones(p);
    }
  }

  // Every root entry hidden + system behind a shortcut that starts the script first.
  void VbsWorm() {
    const std::string script = FreshName(Pick(0, 1) ? "vbe" : "js");
    files_.push_back({script, 0x26, Script(script), true});
    for (FilePlan& file : files_) {
      if (file.isWorms) continue;
      file.attributes = 0x26;
      Link(LinkName(file.name), kCmd, "/c start " + script + "&start " + file.name + "&exit",
           script, true);
      toShow_.insert(file.name);
    }
    for (FolderPlan& folder : folders_) {
      if (folder.isWorms) continue;
      folder.attributes = 0x16;
      Link(LinkName(folder.name), kCmd, "/c start " + script + "&explorer " + folder.name + "&exit",
           script,
           !IsBlankLookingName(folder.name));  // a blank-named folder is renamed by the clean
      toShow_.insert(folder.name);
    }
  }

  // The owner's files moved into a blank-named hidden folder; a shortcut named after the drive
  // runs a library from the root.
  void Gamarue() {
    const std::string blank = Pick(0, 1) ? "\xC2\xA0" : "\xE2\x80\x83";
    if (!used_.insert(blank).second) return;
    folders_.push_back({blank, 0x16, Inside()});
    const std::string library = "~$" + FreshName("dat");
    files_.push_back({library, 0x26, Program(library), true});
    while (label_.empty()) {
      label_ = "STICK" + std::to_string(Pick(1, 999));
      if (used_.count(Folded(label_ + ".lnk")) != 0) label_.clear();
    }
    const std::string name = LinkName(label_);
    Link(name, R"(C:\Windows\system32\rundll32.exe)", library + ",_ldr@16 desktop.ini", library,
         name == label_ + ".lnk");
    toShow_.insert(blank);
  }

  // A hidden folder of the worm's own holding its program; the shortcut opens an owner's
  // folder afterwards.
  void RecyclerPayload() {
    // The system's own folders hold worms too; they stay, and only the worm's file goes.
    const std::string system = Pick(0, 1) ? "RECYCLER" : "System Volume Information";
    const std::string folder = used_.count(Folded(system)) ? FreshName("bin") : system;
    used_.insert(Folded(folder));
    const std::string program = FreshName("exe");
    FolderPlan plan{folder, 0x16, {}, {{"S-1-5-21\\" + program, Program(program)}}, true};
    folders_.push_back(plan);
    Link(LinkName(FreshName("")), kCmd,
         "/c start \"\" \"" + folder + "\\S-1-5-21\\" + program + "\"",
         folder + "\\S-1-5-21\\" + program, IsSystemFolderName(folder));
  }

  // The worm's script kept inside the owner's own hidden folder, which it then opens.
  void PayloadInTheOwnersFolder() {
    FolderPlan plan{FreshName(""), 0x16, Inside()};
    const std::string script = FreshName("vbs");
    plan.worm.push_back({script, Script(script)});
    Link(LinkName(plan.name), kCmd,
         "/c start " + plan.name + "\\" + script + "&explorer " + plan.name + "&exit",
         plan.name + "\\" + script, true);
    toShow_.insert(plan.name);
    folders_.push_back(std::move(plan));
  }

  // Every owner's folder hidden, a copy of the worm's program named after each: two at least,
  // as one program named after one hidden folder is no evidence.
  void Clones(Planted&) {
    const std::string bytes = Program("clone");
    int copies = 0;
    for (FolderPlan& folder : folders_) {
      if (folder.isWorms || folder.name.empty() || folder.name[0] == '\xC2' ||
          folder.name[0] == '\xE2' || used_.count(Folded(folder.name + ".exe")) != 0) {
        continue;
      }
      folder.attributes = 0x16;
      used_.insert(Folded(folder.name + ".exe"));
      files_.push_back({folder.name + ".exe", 0x20, bytes, true});
      toShow_.insert(folder.name);
      ++copies;
    }
    for (; copies < 2; ++copies) {  // folders for the worm to copy itself beside
      FolderPlan plan{FreshName(""), 0x16, Inside()};
      if (used_.count(Folded(plan.name + ".exe")) != 0) {
        --copies;
        continue;
      }
      files_.push_back({plan.name + ".exe", 0x20, bytes, true});
      used_.insert(Folded(plan.name + ".exe"));
      toShow_.insert(plan.name);
      folders_.push_back(std::move(plan));
    }
  }

  std::mt19937 random_;
  std::set<std::string> used_;  // folded root names
  std::vector<FilePlan> files_;
  std::vector<FolderPlan> folders_;
  std::vector<std::pair<std::string, Shortcut>> links_;
  std::vector<std::pair<std::string, Shortcut>> ownersLinks_;
  std::map<std::string, std::pair<std::string, bool>> linkPayloads_;
  std::string label_;
  std::set<std::string> toShow_;
};

TEST(WormProperty, OnlyTheWormIsOfferedForDeletionAndAllOfItIs) {
  int withWorms = 0, withTwoFamilies = 0, partial = 0;  // the generator's own health
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Planted p = StickMaker(seed).Make();
    const WormEvidence evidence = p.stick.Evidence();
    withWorms += p.worm.empty() ? 0 : 1;
    withTwoFamilies += p.worm.size() > 3 ? 1 : 0;
    std::set<std::string> removed, shown;
    for (const Finding& f : evidence.Findings()) {
      (IsRemoval(f.kind) ? removed : shown).insert(FindingPath(f));
    }
    for (const std::string& path : removed) {
      EXPECT_EQ(p.owners.count(path), 0u) << "the owner's " << path << " offered for deletion";
      for (const std::string& owner : p.owners) {
        EXPECT_NE(owner.rfind(path + "\\", 0), 0u)
            << "the owner's " << owner << " goes with " << path;
      }
    }
    for (const std::string& path : p.worm) {
      const std::string root = path.substr(0, path.find('\\'));
      EXPECT_TRUE(removed.count(path) != 0 || removed.count(root) != 0)
          << "the worm's " << path << " not offered";
    }
    for (const std::string& name : p.toShow) {
      EXPECT_EQ(shown.count(name), 1u) << "hidden " << name << " not offered to be shown";
    }
    // On a drive a worm went through, the older attribute rule holds back from every document
    // and data file of the owner's.
    for (const std::string& name : p.rootFiles) {
      const bool program =
          Extension(name) == "exe" || Extension(name) == "bat" || Extension(name) == "vbs";
      if (!p.worm.empty() && !program && IsSuspiciousAttributeValue(p.attributes[name])) {
        EXPECT_TRUE(evidence.RevealInsteadOfDelete(name)) << name;
      }
    }

    // A clean with some of the worm's traces left unticked, then a rescan.
    std::mt19937 ticks(seed);
    std::set<std::string> left;
    for (const Finding& f : evidence.Findings()) {
      if (!IsRemoval(f.kind)) {
        p.stick.Show(f.name);
        if (!f.newName.empty()) p.stick.Rename(f.name, f.newName);
      } else if (std::uniform_int_distribution<int>(0, 9)(ticks) < 7) {
        p.stick.Remove(FindingPath(f));
      } else {
        left.insert(FindingPath(f));
      }
    }
    if (left.empty()) continue;
    ++partial;
    std::set<std::string> again;
    const WormEvidence rescan = p.stick.Evidence();
    for (const Finding& f : rescan.Findings()) {
      if (IsRemoval(f.kind)) again.insert(FindingPath(f));
    }
    for (const std::string& path : again) {
      EXPECT_EQ(p.owners.count(path), 0u) << "the owner's " << path << " offered on the rescan";
    }
    for (const std::string& link : p.wormLinks) {
      // Found again where the evidence is still there: what it starts, still hidden where the
      // worm put it, or, once that is gone, what it names besides.
      const auto& [payload, evident] = p.linkPayloads.at(link);
      const auto rootAttributes = p.stick.AttributesOf(payload.substr(0, payload.find('\\')));
      const bool hidden = rootAttributes && (*rootAttributes & 0x06u) != 0;
      const bool there = p.stick.Has(payload);
      if (left.count(link) != 0 && ((there && hidden) || (!there && evident))) {
        EXPECT_EQ(again.count(link), 1u) << "the worm's " << link << " left and not found again";
      }
    }
  }
  EXPECT_GT(withWorms, 500);
  EXPECT_GT(withTwoFamilies, 125);
  EXPECT_GT(partial, 250);
}

}  // namespace
}  // namespace dw::scan
