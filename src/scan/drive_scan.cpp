#include "scan/drive_scan.h"

#include <exception>
#include <memory>
#include <set>
#include <vector>

#include "platform/attributes.h"
#include "platform/opened_root.h"
#include "platform/platform_error.h"
#include "scan/date_text.h"
#include "scan/document_magic.h"
#include "scan/failure_report.h"
#include "scan/file_queries.h"
#include "scan/keep_before_removal.h"
#include "scan/paths.h"
#include "scan/root_survey.h"
#include "scan/scan_history.h"
#include "scan/shortcut_reader.h"
#include "scan/threat_details.h"
#include "scan/threat_rules.h"
#include "scan/worm_evidence.h"
#include "scan/worm_questions.h"

namespace dw::scan {

namespace {

using platform::Answer;
using platform::FolderEntry;

// The steps that clear an entry's attributes and remove it.
struct RemovalSteps {
  int clear;
  int remove;
};

class DriveScan {
 public:
  DriveScan(const ScanServices& services, platform::CaptionControl& caption,
            platform::HistoryListControl& history, const std::string& root)
      : s_(services),
        caption_(caption),
        history_(history),
        root_(root),
        steps_(services.dialogs, "StartScanning") {}

  void Run() {
    removed_ = false;                                          // 100
    if (TrimBlanks(root_).empty() || !DrivePresent()) return;  // 102
    // 104, 106: one hold on the root serves every pass; each entry is reached through it by its
    // own name, and the drive cannot be swapped under it unnoticed.
    if (steps_.Run(104, [&] { opened_ = s_.fs.OpenRoot(root_); })) {
      // The root as it was found decides what today's worms did, before anything is changed.
      LookForWorms();
      FolderPass();
      for (const NamedThreat& threat : kNamedThreats) {
        if (!ended_) NamedFilePass(threat);
      }
      if (!ended_ && DrivePresent()) FilePass();  // 170
      // Removals are all asked before anything is made visible.
      if (!ended_) WormRemovals();
      if (!ended_) Reveals();
    }
    Summarize();
    if (revealed_ > 0) {
      s_.dialogs.ShowMessage(
          "", std::to_string(revealed_) + (revealed_ == 1 ? " hidden item is visible again."
                                                          : " hidden items are visible again."));
    }
  }

 private:
  // The drive is there and is still the one the scan started on.
  bool DrivePresent() {
    return IsFolder(s_.fs, root_) && (opened_ == nullptr || opened_->SameVolume());
  }

  // Asks about a root entry; only a Yes leads anywhere. Each entry is asked about by one rule
  // only, the first that offers it, except where the older rules ask twice by design.
  bool Confirmed(int step, const std::string& title, const std::string& question,
                 const std::string& name, bool isFolder, bool removal = true) {
    asked_.insert(name);
    Answer answer = Answer::kNo;
    steps_.Run(step, [&] {
      std::string details =
          DescribeThreat(*opened_, s_.clock, DrivePath(root_, name), name, isFolder);
      if (const Finding* finding = evidence_.FindingFor(name)) details += finding->details;
      if (removal && s_.keeper != nullptr) {
        details += "A copy will be kept; it can be restored later.\n";
      }
      answer = s_.dialogs.Ask(title, question, details);
    });
    return answer == Answer::kYes;
  }

  // One look at the root for the marks of today's shortcut worms: each root shortcut read
  // once, within the reader's bounds.
  void LookForWorms() {
    steps_.Run(182, [&] {
      RootSurvey survey;
      for (const FolderEntry& folder : opened_->ListSubfolders()) {
        RootEntry entry{folder.name, true, folder.attributes, std::nullopt};
        if (!entry.attributes) {
          try {
            entry.attributes = opened_->GetAttributes(folder.name);
          } catch (const std::exception&) {
            // Unknown attributes mark nothing as hidden: the folder is then never offered.
          }
        }
        survey.entries.push_back(std::move(entry));
      }
      for (const FolderEntry& file : opened_->ListFiles()) {
        RootEntry entry{file.name, false, file.attributes, std::nullopt};
        if (IsShortcutName(file.name)) {
          try {
            entry.shortcut = ReadShortcut(opened_->ReadHead(file.name, kMaxShortcutBytes + 1));
          } catch (const std::exception& e) {
            entry.shortcut.emplace();
            entry.shortcut->problem = e.what();
          }
        }
        survey.entries.push_back(std::move(entry));
      }
      survey.exists = [&](const std::vector<std::string>& parts) {
        try {
          return opened_->HasFile(parts);
        } catch (const platform::PlatformError&) {
          return false;  // what cannot be found is not known to be on the drive
        }
      };
      survey.readHead = [&](const std::string& name) {
        return opened_->ReadHead(name, kMagicHeadBytes);
      };
      evidence_ = FindWormEvidence(survey);
    });
  }

  // Worm shortcuts and their payloads that no older rule asked about.
  void WormRemovals() {
    for (const Finding& finding : evidence_.Findings()) {
      if (!IsRemoval(finding.kind) || asked_.count(finding.name) != 0) continue;
      if (ended_ || !DrivePresent()) return;
      const WormQuestion question = QuestionFor(finding);
      if (!Confirmed(184, question.title, question.text, finding.name, finding.isFolder)) {
        continue;
      }
      const auto remove = [&](const std::string& n) {
        if (finding.isFolder) {
          opened_->RemoveFolderTree(n);
        } else {
          opened_->RemoveFile(n);
        }
      };
      removed_ |=
          KeepClearAndRemove(question.title, {186, 188}, finding.name, finding.isFolder, remove);
    }
  }

  // What a worm hid is brought back: hidden and system cleared, nothing else; a folder whose
  // name shows as nothing also gets a name people can see.
  void Reveals() {
    for (const Finding& finding : evidence_.Findings()) {
      if (IsRemoval(finding.kind) || asked_.count(finding.name) != 0) continue;
      if (ended_ || !DrivePresent()) return;
      const WormQuestion question = QuestionFor(finding);
      if (!Confirmed(190, question.title, question.text, finding.name, finding.isFolder, false)) {
        continue;
      }
      const bool shown = steps_.Run(192, [&] {
        const std::uint32_t now = opened_->GetAttributes(finding.name);
        opened_->SetAttributes(finding.name,
                               now & ~(platform::attr::kHidden | platform::attr::kSystem));
      });
      if (!shown) {
        if (!opened_->SameVolume()) ended_ = true;
        continue;
      }
      ++revealed_;
      if (!finding.newName.empty()) {
        steps_.Run(194, [&] { opened_->Rename(finding.name, finding.newName); });
      }
    }
  }

  // After a Yes: keeps a copy when asked to, clears the entry's attributes, then removes it;
  // true when the entry is gone. A failed clear is reported but does not stop the removal,
  // which the file system may still allow. A removal that finds the drive gone or replaced
  // ends the scan: nothing more is asked about a drive that is not the one scanned.
  template <class Remove>
  bool KeepClearAndRemove(const std::string& title, RemovalSteps steps, const std::string& name,
                          bool isFolder, Remove remove) {
    if (!opened_->SameVolume()) {  // while the question waited
      steps_.Report(steps.remove, platform::kDriveReplaced);
      ended_ = true;
      return false;
    }
    const Copy copy = Kept(title, name, isFolder);
    if (copy == Copy::kNone) return false;
    const bool cleared = steps_.Run(steps.clear, [&] { opened_->SetAttributes(name, 0); });
    if (!cleared && !opened_->SameVolume()) {
      // Gone before its removal began: the drive still holds all of it.
      if (copy == Copy::kKept) Settle([&] { s_.keeper->Unkeep(); });
      ended_ = true;
      return false;
    }
    const bool gone = steps_.Run(steps.remove, [&] { remove(name); });
    if (!gone) {
      if (copy == Copy::kKept) Settle([&] { s_.keeper->RemovalFailed(*opened_, name); });
      if (!opened_->SameVolume()) ended_ = true;
    }
    return gone;
  }

  // The store's record of a copy brought in line with what the drive still holds; a failure
  // to do so is told, as the list of kept items would otherwise say too much.
  template <class Change>
  void Settle(Change change) {
    try {
      change();
    } catch (const std::exception& e) {
      s_.dialogs.ShowMessage("", e.what());
    }
  }

  enum class Copy {
    kKept,      // a copy is in the store
    kNotAsked,  // no store of kept items, or the user chose to remove it without a copy
    kNone,      // no copy could be made: the entry stays
  };

  Copy Kept(const std::string& title, const std::string& name, bool isFolder) {
    if (s_.keeper == nullptr) return Copy::kNotAsked;
    const std::string shown = DrivePath(root_, name);
    std::string reason;
    try {
      s_.keeper->Keep(*opened_, root_, name, shown, isFolder);
      return Copy::kKept;
    } catch (const std::exception& e) {
      reason = e.what();
    }
    s_.dialogs.ShowMessage("", shown + ": " + reason + " It was not removed.");
    // A drive that went away has nothing left to decide about.
    if (!opened_->SameVolume()) return Copy::kNone;
    // An entry that can never be kept (a worm folder holding one unreadable file) would
    // otherwise stay on the stick for good.
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    const platform::Answer answer =
        s_.dialogs.AskNoByDefault(title, "No copy of " + shown + " can be kept (" + reason +
                                             "). Remove it anyway, for good?");
    return answer == platform::Answer::kYes ? Copy::kNotAsked : Copy::kNone;
  }

  void FolderPass() {
    std::vector<FolderEntry> folders;
    if (!steps_.Run(108, [&] { folders = opened_->ListSubfolders(); })) return;
    for (const FolderEntry& entry : folders) {
      const bool recycler = entry.name == kRecyclerFolder;
      if (!recycler && entry.name != kSystemFolder) continue;
      // The drive's presence is asked before anything would be done with an entry; for the
      // others there is nothing a vanished drive could change. A large root stays quick.
      if (ended_ || !DrivePresent()) return;  // 110
      const auto removeTree = [&](const std::string& n) { opened_->RemoveFolderTree(n); };
      if (recycler) {  // 112
        if (Confirmed(114, kFolderTitle, HighRiskQuestion("Folder <Recycler>"), entry.name, true)) {
          removed_ |= KeepClearAndRemove(kFolderTitle, {116, 118}, entry.name, true, removeTree);
        }
      } else {  // 120
        if (Confirmed(122, kFolderTitle, HighRiskQuestion("Folder <System>"), entry.name, true)) {
          removed_ |= KeepClearAndRemove(kFolderTitle, {124, 126}, entry.name, true, removeTree);
        }
      }
    }
  }

  // A case-sensitive drive can hold several spellings of the name; each is offered in turn
  // with the same question.
  void NamedFilePass(const NamedThreat& threat) {
    const int n = threat.firstStep;
    std::vector<std::string> spellings;
    if (!steps_.Test(n, [&] {
          // A drive that went away holds no files, even where the held root still reads.
          if (!DrivePresent()) return false;
          spellings = opened_->FindFiles(threat.fileName);
          return !spellings.empty();
        })) {
      return;
    }
    bool first = true;
    for (const std::string& name : spellings) {
      if (ended_ || (!first && !DrivePresent())) return;
      first = false;
      if (!Confirmed(n + 2, kFolderTitle, HighRiskQuestion(threat.promptHead), name, false)) {
        continue;
      }
      steps_.Run(n + 4, [&] { opened_->GetAttributes(name); });
      removed_ |= KeepClearAndRemove(kFolderTitle, {n + 6, n + 8}, name, false,
                                     [&](const std::string& e) { opened_->RemoveFile(e); });
    }
  }

  void FilePass() {
    std::vector<FolderEntry> files;
    if (!steps_.Run(172, [&] { files = opened_->ListFiles(); })) return;
    for (const FolderEntry& entry : files) {
      // As in the folder pass, presence matters only for an entry that leads to a question or
      // a report: the attributes were read with the listing.
      const bool plain = entry.attributes && !IsSuspiciousAttributeValue(*entry.attributes);
      // Attributes the drive cannot give at all (empty, no error) are no reason to offer a file.
      const bool unknown = !entry.attributes && entry.attributeError.empty();
      if (plain || unknown) continue;
      if (ended_ || !DrivePresent()) return;       // 174
      const bool suspect = steps_.Test(178, [&] {  // 176, 178, 180
        if (!entry.attributes) throw platform::PlatformError(entry.attributeError);
        return IsSuspiciousAttributeValue(*entry.attributes);
      });
      if (!suspect) continue;  // 226
      // A worm's victim, or a document rather than a program, is made visible later instead.
      if (evidence_.RevealInsteadOfDelete(entry.name)) continue;
      const std::string shown = DrivePath(root_, entry.name);
      if (!Confirmed(228, kMaliciousFileTitle, MaliciousFileQuestion(shown), entry.name, false)) {
        continue;
      }
      // 234: only a removal that really happened counts.
      removed_ |= KeepClearAndRemove(kMaliciousFileTitle, {230, 232}, entry.name, false,
                                     [&](const std::string& e) { opened_->RemoveFile(e); });
    }
  }

  void Summarize() {
    if (removed_) {  // 236
      steps_.Run(238, [&] { caption_.SetCaption("Virus Removed Successfully"); });
      steps_.Run(240, [&] {
        AppendToScanLog(s_.fs, s_.scanLogPath, RemovalLine(GeneralDateNow(s_.clock)));
      });
      steps_.Run(242, [&] { history_.AddItem(RemovalLine(GeneralDateNow(s_.clock))); });
    } else {  // 244
      steps_.Run(246, [&] { caption_.SetCaption("No Threats Found on " + root_); });
      steps_.Run(248, [&] {
        AppendToScanLog(s_.fs, s_.scanLogPath, NoThreatLine(GeneralDateNow(s_.clock)));
      });
      steps_.Run(250, [&] { history_.AddItem(NoThreatLine(GeneralDateNow(s_.clock))); });
    }
    removed_ = false;  // 252
    opened_.reset();   // 254
  }

  const ScanServices& s_;
  platform::CaptionControl& caption_;
  platform::HistoryListControl& history_;
  const std::string root_;
  StepRunner steps_;
  std::unique_ptr<platform::OpenedRoot> opened_;
  bool removed_ = false;
  bool ended_ = false;  // the drive went away or was replaced under a removal
  WormEvidence evidence_;
  std::set<std::string> asked_;  // root entries a question was asked about
  int revealed_ = 0;             // entries made visible again
};

}  // namespace

void StartScanning(const ScanServices& services, platform::CaptionControl& caption,
                   platform::HistoryListControl& history, const std::string& root) {
  DriveScan(services, caption, history, root).Run();
}

}  // namespace dw::scan
