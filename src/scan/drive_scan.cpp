#include "scan/drive_scan.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/attributes.h"
#include "platform/long_work.h"
#include "platform/opened_root.h"
#include "platform/platform_error.h"
#include "scan/date_text.h"
#include "scan/document_magic.h"
#include "scan/escaped_text.h"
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
        steps_(services.dialogs, "StartScanning") {
    // A failure on a drive that was pulled or swapped is that ordinary event, told once in
    // plain words rather than as a failure.
    steps_.SetExplainer([this] { return NoticedLoss(); });
  }

  void Run() {
    removed_ = false;                                          // 100
    if (TrimBlanks(root_).empty() || !DrivePresent()) return;  // 102
    // 104, 106: one hold on the root serves every pass; each entry is reached through it by its
    // own name, and the drive cannot be swapped under it unnoticed. 108: one listing of the
    // root serves every pass; without it there is nothing to look at.
    if (steps_.Run(104, [&] { opened_ = s_.fs.OpenRoot(root_); }) && Survey()) {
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
    // What follows writes to the host, where a failure is a failure whatever the drive did.
    steps_.SetExplainer(nullptr);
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
    if (opened_ == nullptr) return IsFolder(s_.fs, root_);
    return !NoticedLoss();
  }

  // True when the drive went away or was replaced since the scan began; the first time, the
  // user is told and the scan ends.
  bool NoticedLoss() {
    if (opened_ == nullptr) return false;
    if (!told_ && !lost_ && IsFolder(s_.fs, root_) && opened_->SameVolume()) return false;
    TellLost();
    return true;
  }
  void TellLost() {
    ended_ = true;
    if (told_) return;
    told_ = true;
    s_.dialogs.ShowMessage("", EscapedText(root_) +
                                   " was removed or replaced during the scan; nothing more was "
                                   "done on it.");
  }

  // The one look at the root that every pass reads: the entries in listing order, each with
  // its attributes. A listing that fails is told with the folder pass's step, the first that
  // lists, and leaves every pass with nothing to go through.
  bool Survey() {
    std::vector<platform::ListedEntry> listed;
    if (!steps_.Run(108, [&] { listed = opened_->ListEntries(); })) return false;
    survey_.entries.reserve(listed.size());
    for (platform::ListedEntry& entry : listed) {
      if (!entry.attributeError.empty()) {
        attributeErrors_.emplace(survey_.entries.size(), std::move(entry.attributeError));
      }
      survey_.entries.push_back(
          {std::move(entry.name), entry.isFolder, entry.attributes, std::nullopt});
    }
    gone_.assign(survey_.entries.size(), false);
    return true;
  }

  // Asks with the root let go, so the drive can be ejected while the user decides; the root is
  // held again after the answer, and a drive that went away or was replaced meanwhile is lost
  // to the scan: nothing more is done on it.
  template <class Ask>
  Answer AskLettingGo(Ask ask) {
    opened_->Release();
    Answer answer = Answer::kNo;
    try {
      answer = ask();
    } catch (const std::exception&) {
      TakeBack();
      throw;
    }
    TakeBack();
    return answer;
  }
  void TakeBack() {
    try {
      opened_->Retake();
    } catch (const platform::PlatformError&) {
      lost_ = true;  // told with the removal a Yes asked for, as for any replaced drive
    }
  }

  // Asks about a root entry; only a Yes leads anywhere. Each entry is asked about by one rule
  // only, the first that offers it, except where the older rules ask twice by design.
  // A drive lost while it was asked ends the scan; after a Yes that is told by the removal.
  bool Confirmed(int step, const std::string& title, const std::string& question,
                 const std::string& name, bool isFolder, bool removal = true) {
    asked_.insert(name);
    Answer answer = Answer::kNo;
    steps_.Run(step, [&] {
      // The details read the entry, so they are composed while the root is still held.
      std::string details =
          DescribeThreat(*opened_, s_.clock, DrivePath(root_, name), name, isFolder);
      if (const Finding* finding = evidence_.FindingFor(name)) details += finding->details;
      if (removal && s_.keeper != nullptr) {
        details += "A copy will be kept; it can be restored later.\n";
      }
      answer = AskLettingGo([&] { return s_.dialogs.Ask(title, question, details); });
    });
    if (lost_ && answer != Answer::kYes) TellLost();
    return answer == Answer::kYes;
  }

  // The survey read for the marks of today's shortcut worms: each root shortcut read once,
  // within the reader's bounds.
  void LookForWorms() {
    steps_.Run(182, [&] {
      for (RootEntry& entry : survey_.entries) {
        if (entry.isFolder || !IsShortcutName(entry.name)) continue;
        try {
          entry.shortcut = ReadShortcut(opened_->ReadHead(entry.name, kMaxShortcutBytes + 1));
        } catch (const std::exception& e) {
          entry.shortcut.emplace();
          entry.shortcut->problem = e.what();
        }
      }
      survey_.exists = [&](const std::vector<std::string>& parts) {
        try {
          return opened_->HasFile(parts);
        } catch (const platform::PlatformError&) {
          return false;  // what cannot be found is not known to be on the drive
        }
      };
      survey_.readHead = [&](const std::string& name) {
        return opened_->ReadHead(name, kMagicHeadBytes);
      };
      evidence_ = FindWormEvidence(survey_);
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
      removed_ |= KeepClearAndRemove(question.title, {186, 188}, finding.name, finding.isFolder);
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
      if (lost_) return TellLost();
      const bool shown = steps_.Run(192, [&] {
        const std::uint32_t now = opened_->GetAttributes(finding.name);
        opened_->SetAttributes(finding.name,
                               now & ~(platform::attr::kHidden | platform::attr::kSystem));
      });
      if (!shown) {
        NoticedLoss();
        continue;
      }
      ++revealed_;
      if (!finding.newName.empty()) {
        steps_.Run(194, [&] { opened_->Rename(finding.name, finding.newName); });
      }
    }
  }

  enum class Copy {
    kKept,      // a copy is in the store
    kNotAsked,  // no store of kept items, or the user chose to remove it without a copy
    kNone,      // no copy could be made: the entry stays
    kLost,      // the drive went away or was replaced while the user was asked about removing it
  };

  // After a Yes: keeps a copy when asked to, clears the entry's attributes, then removes it;
  // true when the entry is gone. A failed clear is reported but does not stop the removal,
  // which the file system may still allow. A removal that finds the drive gone or replaced
  // ends the scan: nothing more is asked about a drive that is not the one scanned. The file
  // work runs through the long-work runner; every box is shown here, after it returned.
  bool KeepClearAndRemove(const std::string& title, RemovalSteps steps, const std::string& name,
                          bool isFolder) {
    if (NoticedLoss()) return false;  // while the question waited
    // The store records the path as it is; people see it escaped, one line whatever it holds.
    const std::string path = DrivePath(root_, name);
    const std::string shown = EscapedText(path);
    Copy copy = s_.keeper != nullptr ? Copy::kKept : Copy::kNotAsked;
    KeepOutcome kept;
    RemovalOutcome removal;
    const auto clearAndRemove = [&](platform::WorkProgress& progress) {
      ClearAndRemove(progress, name, isFolder, copy == Copy::kKept, removal);
    };
    RunWork(copy == Copy::kKept ? "Keeping a copy of" : "Removing", shown, steps.remove,
            [&](platform::WorkProgress& progress) {
              if (copy == Copy::kKept) {
                kept = KeepCopy(progress, name, path, isFolder);
                if (kept.cancelled || kept.failure) return;
              }
              clearAndRemove(progress);
            });
    if (kept.cancelled) {
      s_.dialogs.ShowMessage("", shown + ": Keeping a copy was cancelled." +
                                     EscapedText(kept.note) + " It was not removed.");
      return false;
    }
    if (kept.failure) {
      // A copy that failed because the drive went is told as the drive's going, once.
      if (NoticedLoss()) return false;
      copy = AfterKeepFailed(title, shown, EscapedText(*kept.failure));
      if (copy == Copy::kLost) TellLost();
      if (copy == Copy::kNone || copy == Copy::kLost) return false;
      RunWork("Removing", shown, steps.remove, clearAndRemove);
    }
    return Told(removal, steps, shown, copy);
  }

  struct KeepOutcome {
    std::optional<std::string> failure;  // why no copy could be made
    bool cancelled = false;
    std::string note;  // what a cancel left behind
  };

  // What the clear and the removal did, told on the window's thread once the work returned.
  struct RemovalOutcome {
    std::optional<std::string> clearFailure;
    std::optional<std::string> removeFailure;
    std::vector<std::string> storeMessages;  // the store's record could not be settled
    bool gone = false;
    bool cancelledBefore = false;  // cancelled before anything on the drive changed
    bool cancelledDuring = false;  // cancelled with part of a folder gone
    bool ended = false;            // the drive went away or was replaced
  };

  // Runs on the worker: nothing here may show a box.
  KeepOutcome KeepCopy(platform::WorkProgress& progress, const std::string& name,
                       const std::string& path, bool isFolder) {
    KeepOutcome outcome;
    try {
      // A worm's own part, whichever rule asked about it, is told apart in the store.
      const Finding* finding = evidence_.FindingFor(name);
      KeptKind kind = KeptKind::kRuled;
      if (finding != nullptr && finding->kind == FindingKind::kWormShortcut) {
        kind = KeptKind::kWormShortcut;
      } else if (finding != nullptr && finding->kind == FindingKind::kWormPayload) {
        kind = KeptKind::kWormPayload;
      }
      s_.keeper->Keep(*opened_, root_, name, path, isFolder, kind, &progress);
    } catch (const platform::WorkCancelled& cancelled) {
      outcome.cancelled = true;
      if (!cancelled.Note().empty()) outcome.note = " " + cancelled.Note();
    } catch (const std::exception& e) {
      outcome.failure = e.what();
    }
    return outcome;
  }

  // Runs on the worker. A Cancel before the removal began leaves the entry whole and forgets
  // its copy; a Cancel during a folder's removal stops it there, the copy of all of it staying
  // in the store marked as partly removed.
  void ClearAndRemove(platform::WorkProgress& progress, const std::string& name, bool isFolder,
                      bool kept, RemovalOutcome& out) {
    const auto settle = [&](const auto& change) {
      try {
        change();
      } catch (const std::exception& e) {
        out.storeMessages.push_back(e.what());
      }
    };
    progress.SetWhat("Removing");
    progress.SetTotal(0, platform::WorkProgress::Unit::kFiles);
    if (progress.Cancelled()) {
      if (kept) settle([&] { s_.keeper->Unkeep(); });
      out.cancelledBefore = true;
      return;
    }
    try {
      opened_->SetAttributes(name, 0);
    } catch (const std::exception& e) {
      out.clearFailure = e.what();
      if (!opened_->SameVolume()) {
        // Gone before its removal began: the drive still holds all of it.
        if (kept) settle([&] { s_.keeper->Unkeep(); });
        out.ended = true;
        return;
      }
    }
    try {
      // Bit by bit, so that Cancel can stop it and the window can count what went.
      const std::function<void()> check = [&] {
        progress.ThrowIfCancelled();
        progress.Add(1);
      };
      if (kept) {
        // Only what the copy holds: what appeared meanwhile stays on the drive.
        s_.keeper->RemoveKept(
            *opened_, name, isFolder ? check : [] {});
      } else if (isFolder) {
        opened_->RemoveFolderTreeWithCheck(name, check);
      } else {
        opened_->RemoveFile(name);
      }
      out.gone = true;
      return;
    } catch (const platform::WorkCancelled&) {
      out.cancelledDuring = true;
    } catch (const std::exception& e) {
      out.removeFailure = e.what();
    }
    if (kept) settle([&] { s_.keeper->RemovalFailed(*opened_, name); });
    if (!opened_->SameVolume()) out.ended = true;
  }

  // Back on the window's thread: the reports and messages of what the work did, in the order
  // the steps ran.
  bool Told(const RemovalOutcome& out, RemovalSteps steps, const std::string& shown, Copy copy) {
    if (out.clearFailure) steps_.Report(steps.clear, *out.clearFailure);
    if (out.removeFailure) steps_.Report(steps.remove, *out.removeFailure);
    for (const std::string& message : out.storeMessages) {
      s_.dialogs.ShowMessage("", EscapedText(message));
    }
    if (out.cancelledBefore) {
      s_.dialogs.ShowMessage("", shown + ": The removal was cancelled. It was not removed.");
    }
    if (out.cancelledDuring) {
      s_.dialogs.ShowMessage(
          "", shown + ": The removal was cancelled; what is left of it is still on the drive." +
                  (copy == Copy::kKept ? " Its copy stays in Kept Items." : ""));
    }
    if (out.ended) TellLost();
    return out.gone;
  }

  // The runner's own failure (it could not start the work) is reported under `step`.
  void RunWork(const std::string& what, const std::string& shown, int step,
               const std::function<void(platform::WorkProgress&)>& work) {
    try {
      platform::RunLongWork(s_.work, what, shown, work);
    } catch (const std::exception& e) {
      steps_.Report(step, e.what());
    }
  }

  // No copy could be made: says so, and offers to remove the entry all the same.
  Copy AfterKeepFailed(const std::string& title, const std::string& shown, std::string reason) {
    // Both boxes are shown with the root let go, so the drive can be ejected meanwhile.
    bool asked = false;
    const platform::Answer answer = AskLettingGo([&] {
      s_.dialogs.ShowMessage("", shown + ": " + reason + " It was not removed.");
      // A drive that went away has nothing left to decide about.
      if (!opened_->SameVolume()) return Answer::kNo;
      // An entry that can never be kept (a worm folder holding one unreadable file) would
      // otherwise stay on the stick for good.
      if (!reason.empty() && reason.back() == '.') reason.pop_back();
      asked = true;
      return s_.dialogs.AskNoByDefault(title, "No copy of " + shown + " can be kept (" + reason +
                                                  "). Remove it anyway, for good?");
    });
    if (answer != Answer::kYes) {
      if (lost_ || !asked) TellLost();
      return Copy::kNone;
    }
    return lost_ ? Copy::kLost : Copy::kNotAsked;
  }

  void FolderPass() {
    for (const RootEntry& entry : survey_.entries) {
      if (!entry.isFolder) continue;
      const bool recycler = entry.name == kRecyclerFolder;
      if (!recycler && entry.name != kSystemFolder) continue;
      // The drive's presence is asked before anything would be done with an entry; for the
      // others there is nothing a vanished drive could change. A large root stays quick.
      if (ended_ || !DrivePresent()) return;  // 110
      if (recycler) {                         // 112
        if (Confirmed(114, kFolderTitle, HighRiskQuestion("Folder <Recycler>"), entry.name, true)) {
          removed_ |= KeepClearAndRemove(kFolderTitle, {116, 118}, entry.name, true);
        }
      } else {  // 120
        if (Confirmed(122, kFolderTitle, HighRiskQuestion("Folder <System>"), entry.name, true)) {
          removed_ |= KeepClearAndRemove(kFolderTitle, {124, 126}, entry.name, true);
        }
      }
    }
  }

  // A case-sensitive drive can hold several spellings of the name; each is offered in turn
  // with the same question. They are the survey's files of that name, letter case ignored as
  // the drive's owner would find them.
  void NamedFilePass(const NamedThreat& threat) {
    const int n = threat.firstStep;
    std::vector<std::size_t> spellings;
    if (!steps_.Test(n, [&] {
          // A drive that went away holds no files, even where the held root still reads.
          if (!DrivePresent()) return false;
          for (std::size_t i = 0; i < survey_.entries.size(); ++i) {
            const RootEntry& entry = survey_.entries[i];
            if (!entry.isFolder && !gone_[i] && opened_->NameMatches(entry.name, threat.fileName)) {
              spellings.push_back(i);
            }
          }
          return !spellings.empty();
        })) {
      return;
    }
    bool first = true;
    for (const std::size_t i : spellings) {
      const std::string& name = survey_.entries[i].name;
      if (ended_ || (!first && !DrivePresent())) return;
      first = false;
      if (!Confirmed(n + 2, kFolderTitle, HighRiskQuestion(threat.promptHead), name, false)) {
        continue;
      }
      if (!lost_) steps_.Run(n + 4, [&] { opened_->GetAttributes(name); });
      gone_[i] = KeepClearAndRemove(kFolderTitle, {n + 6, n + 8}, name, false);
      removed_ |= gone_[i];
    }
  }

  // The survey's files, less those the named-file steps removed.
  void FilePass() {
    for (std::size_t i = 0; i < survey_.entries.size(); ++i) {
      const RootEntry& entry = survey_.entries[i];
      if (entry.isFolder || gone_[i]) continue;
      const auto error = attributeErrors_.find(i);
      // As in the folder pass, presence matters only for an entry that leads to a question or
      // a report: the attributes were read with the listing.
      const bool plain = entry.attributes && !IsSuspiciousAttributeValue(*entry.attributes);
      // Attributes the drive cannot give at all (empty, no error) are no reason to offer a file.
      const bool unknown = !entry.attributes && error == attributeErrors_.end();
      if (plain || unknown) continue;
      if (ended_ || !DrivePresent()) return;       // 174
      const bool suspect = steps_.Test(178, [&] {  // 176, 178, 180
        if (!entry.attributes) throw platform::PlatformError(error->second);
        return IsSuspiciousAttributeValue(*entry.attributes);
      });
      if (!suspect) continue;  // 226
      // A worm's victim, or a document rather than a program, is made visible later instead.
      if (evidence_.RevealInsteadOfDelete(entry.name)) continue;
      const std::string shown = EscapedText(DrivePath(root_, entry.name));
      if (!Confirmed(228, kMaliciousFileTitle, MaliciousFileQuestion(shown), entry.name, false)) {
        continue;
      }
      // 234: only a removal that really happened counts.
      removed_ |= KeepClearAndRemove(kMaliciousFileTitle, {230, 232}, entry.name, false);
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
  bool ended_ = false;  // nothing more is done on the drive
  bool lost_ = false;   // the drive went away or was replaced while a question waited
  bool told_ = false;   // the user was told that the drive went away or was replaced
  RootSurvey survey_;   // the one listing of the root, in its order
  std::unordered_map<std::size_t, std::string> attributeErrors_;  // by survey index
  std::vector<bool> gone_;  // by survey index: removed by the named-file steps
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
