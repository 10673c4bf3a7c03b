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
#include "scan/review_plan.h"
#include "scan/root_survey.h"
#include "scan/scan_history.h"
#include "scan/script_text.h"
#include "scan/shortcut_reader.h"
#include "scan/size_text.h"
#include "scan/threat_details.h"
#include "scan/threat_rules.h"
#include "scan/worm_evidence.h"
#include "scan/worm_questions.h"

namespace dw::scan {

namespace {

using platform::Answer;

// The name a finding's rule goes by in reports.
const char* RuleOf(FindingKind kind) {
  switch (kind) {
    case FindingKind::kWormShortcut:
      return "worm-shortcut";
    case FindingKind::kWormPayload:
      return "worm-payload";
    case FindingKind::kHiddenTwin:
      return "hidden-twin";
    case FindingKind::kOpenedByWorm:
      return "opened-by-worm";
    case FindingKind::kBlankFolder:
      return "blank-folder";
    case FindingKind::kHiddenSystemFolder:
      return "hidden-system-folder";
    case FindingKind::kHiddenDocument:
      return "hidden-document";
  }
  return "worm";
}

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
        rootShown_(services.drives != nullptr ? services.drives->NameForPeople(root) : root),
        steps_(services.dialogs, "StartScanning") {
    // A failure on a drive that was pulled or swapped is that ordinary event, told once in
    // plain words rather than as a failure.
    steps_.SetExplainer([this] { return NoticedLoss(); });
  }

  ScanOutcome Run() {
    removed_ = false;                                                   // 100
    if (TrimBlanks(root_).empty() || !DrivePresent()) return outcome_;  // 102
    // 104, 106: one hold on the root serves every pass; each entry is reached through it by its
    // own name, and the drive cannot be swapped under it unnoticed. 108: one listing of the
    // root serves every pass; without it there is nothing to look at.
    if (steps_.Run(104, [&] { opened_ = s_.fs.OpenRoot(root_); }) && Survey()) {
      outcome_.rootRead = true;
      // The root as it was found decides what today's worms did, before anything is changed.
      LookForWorms();
      FolderPass();
      for (const NamedThreat& threat : kNamedThreats) {
        if (!ended_) NamedFilePass(threat);
      }
      if (!ended_ && DrivePresent()) FilePass();  // 170
      if (!ended_) WormFindings();
    }
    // What follows writes to the host, where a failure is a failure whatever the drive did.
    steps_.SetExplainer(nullptr);
    Summarize();
    outcome_.scanned = true;
    outcome_.revealed = revealed_;
    outcome_.keptCopies = keptCopies_;
    // One box at most tells what the summary does not: what came back and where the copies are.
    std::string note;
    if (revealed_ > 0) {
      note = std::to_string(revealed_) + (revealed_ == 1 ? " hidden item is visible again."
                                                         : " hidden items are visible again.");
    }
    if (keptCopies_ > 0 && s_.keptCopiesNote) {
      note += (note.empty() ? "" : " ") + s_.keptCopiesNote(keptCopies_);
    }
    if (!note.empty()) s_.dialogs.ShowMessage("", note);
    return outcome_;
  }

 private:
  // Where an entry is, as people find it on this system.
  std::string PathForPeople(const std::string& name) const {
    return EntryForPeople(root_, name, opened_->HostLocation(name));
  }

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
    outcome_.interrupted = true;
    if (told_) return;
    told_ = true;
    s_.dialogs.ShowMessage("", EscapedText(rootShown_) +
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
  auto AskLettingGo(Ask ask) -> decltype(ask()) {
    opened_->Release();
    decltype(ask()) answer{};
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
  bool Confirmed(int step, const std::string& title, const std::string& question, const char* rule,
                 const std::string& name, bool isFolder, bool removal = true,
                 const Finding* finding = nullptr) {
    const std::vector<std::string> below =
        finding != nullptr ? finding->below : std::vector<std::string>{};
    const std::string key = finding != nullptr ? FindingPath(*finding) : name;
    asked_.insert(key);
    if (removal) {
      offered_.insert(key);
    } else {
      offeredVisible_.insert(key);
    }
    TellFound(rule, name, below, isFolder, removal, finding);
    Answer answer = Answer::kNo;
    steps_.Run(step, [&] {
      // The details read the entry, so they are composed while the root is still held.
      std::string details = Details(name, below, isFolder, removal,
                                    finding != nullptr ? finding : evidence_.FindingFor(name));
      answer = AskLettingGo([&] { return s_.dialogs.Ask(title, question, details); });
    });
    if (lost_ && answer != Answer::kYes) TellLost();
    if (answer != Answer::kYes) TellLeft(name, below);
    return answer == Answer::kYes;
  }

  // Where an entry is on this system, exactly as stored, for the observer.
  std::string HostPath(const std::string& name, const std::vector<std::string>& below) {
    try {
      if (below.empty()) return opened_->HostLocation(name);
      const Reached at = Reach(name, below);
      return at.root->HostLocation(at.leaf);
    } catch (const std::exception&) {
      std::string joined = JoinPath(root_, name);
      for (const std::string& part : below) joined += SeparatorFor(root_) + part;
      return joined;
    }
  }
  std::string ShownForPeople(const std::string& name, const std::vector<std::string>& below) {
    try {
      if (below.empty()) return EscapedText(PathForPeople(name));
      const Reached at = Reach(name, below);
      return EscapedText(NestedForPeople(name, below, *at.root));
    } catch (const std::exception&) {
      return EscapedText(below.empty() ? DrivePath(root_, name) : ShownPath(name, below));
    }
  }

  // The facts of one finding as fields, read while the root is held.
  void TellFound(const char* rule, const std::string& name, const std::vector<std::string>& below,
                 bool isFolder, bool removal, const Finding* finding) {
    if (s_.observer == nullptr) return;
    platform::ScanFinding found;
    found.rule = rule;
    found.offers = removal                                             ? "delete"
                   : (finding != nullptr && !finding->newName.empty()) ? "rename"
                                                                       : "make-visible";
    found.path = HostPath(name, below);
    found.shown = ShownForPeople(name, below);
    found.isFolder = isFolder;
    if (finding != nullptr) found.newName = finding->newName;
    try {
      const Reached at = Reach(name, below);
      const platform::EntryFacts facts = at.root->Facts(at.leaf);
      found.attributes = facts.attributes;
      if (isFolder) {
        std::size_t total = 0;
        at.root->FolderNames(at.leaf, 0, total);
        found.items = total;
      } else {
        found.size = static_cast<std::uint64_t>(facts.size);
      }
    } catch (const std::exception&) {
      // What could not be read is left out: the finding stands on what was.
    }
    if (below.empty()) {
      for (const RootEntry& entry : survey_.entries) {
        if (entry.name != name) continue;
        if (!found.attributes) found.attributes = entry.attributes;
        if (entry.shortcut && entry.shortcut->readable) {
          found.targets = entry.shortcut->Targets();
          found.arguments = entry.shortcut->arguments;
        }
        break;
      }
    }
    s_.observer->Found(found);
  }

  void Tell(platform::ScanActionKind kind, const std::string& path, const std::string& shown,
            std::string reason = {}, std::string keptId = {}, std::string newName = {}) {
    if (kind == platform::ScanActionKind::kFailed) ++failed_;
    if (s_.observer == nullptr) return;
    platform::ScanAction action;
    action.kind = kind;
    action.path = path;
    action.shown = shown;
    action.reason = std::move(reason);
    action.keptId = std::move(keptId);
    action.newName = std::move(newName);
    s_.observer->Acted(action);
  }
  void TellLeft(const std::string& name, const std::vector<std::string>& below,
                std::string reason = {}) {
    if (s_.observer == nullptr) return;
    Tell(platform::ScanActionKind::kLeft, HostPath(name, below), ShownForPeople(name, below),
         std::move(reason));
  }
  // Made visible, then renamed where it was offered a name; each failure told with its reason.
  void TellShown(const Finding& f, const std::optional<std::string>& revealFailure,
                 const std::optional<std::string>& renameFailure) {
    const std::string path = HostPath(f.name, {});
    const std::string shown = ShownForPeople(f.name, {});
    if (revealFailure) {
      Tell(platform::ScanActionKind::kFailed, path, shown, *revealFailure);
      return;
    }
    Tell(platform::ScanActionKind::kMadeVisible, path, shown);
    if (f.newName.empty()) return;
    if (renameFailure) {
      Tell(platform::ScanActionKind::kFailed, path, shown, *renameFailure, {}, f.newName);
    } else {
      Tell(platform::ScanActionKind::kRenamed, path, shown, {}, {}, f.newName);
    }
  }

  // The evidence shown with a question or a review's row.
  std::string Details(const std::string& name, const std::vector<std::string>& below, bool isFolder,
                      bool removal, const Finding* finding) {
    std::string details;
    if (below.empty()) {
      details = DescribeThreat(*opened_, s_.clock, PathForPeople(name), name, isFolder);
    } else {
      const Reached at = Reach(name, below);
      details = DescribeThreat(*at.root, s_.clock, NestedForPeople(name, below, *at.root),
                               below.back(), isFolder);
    }
    if (finding != nullptr) details += finding->details;
    if (removal && s_.keeper != nullptr) {
      details += "A copy will be kept; it can be restored later.\n";
    }
    return details;
  }

  // An entry inside a root folder, reached through the folders it lies in.
  struct Reached {
    std::vector<std::unique_ptr<platform::OpenedRoot>> folders;  // outermost first
    platform::OpenedRoot* root = nullptr;  // where the entry is reached by `leaf`
    std::string leaf;
  };
  Reached Reach(const std::string& name, const std::vector<std::string>& below) {
    Reached at;
    at.root = opened_.get();
    at.leaf = name;
    for (const std::string& part : below) {
      at.folders.push_back(at.root->OpenFolder(at.leaf));
      at.root = at.folders.back().get();
      at.leaf = part;
    }
    return at;
  }

  // An entry inside a root folder as people find it: its real place where the host names it
  // otherwise than the drive path does, else the drive path.
  std::string NestedForPeople(const std::string& name, const std::vector<std::string>& below,
                              platform::OpenedRoot& at) const {
    std::string joined = JoinPath(root_, name);
    for (const std::string& part : below) joined += "\\" + part;
    const std::string host = at.HostLocation(below.back());
    if (host == joined) return ShownPath(name, below);
    return EntryForPeople(root_, below.back(), host);
  }

  // How an entry inside a root folder is shown: every part as DrivePath shows a name.
  std::string ShownPath(const std::string& name, const std::vector<std::string>& below) const {
    std::string path = DrivePath(root_, name);
    const char separator = SeparatorFor(RootFolder(root_));
    for (const std::string& part : below) {
      const std::string shown = DrivePath(root_, part);
      path += separator + shown.substr(RootFolder(root_).size());
    }
    return path;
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
      // What cannot be found is not known to be on the drive.
      survey_.resolve =
          [&](const std::vector<std::string>& parts) -> std::optional<std::vector<std::string>> {
        try {
          std::vector<std::string> stored{parts[0]};
          std::unique_ptr<platform::OpenedRoot> folder = opened_->OpenFolder(parts[0]);
          for (std::size_t k = 1; k < parts.size(); ++k) {
            const std::optional<std::string> name = folder->StoredName(parts[k]);
            if (!name) return std::nullopt;
            stored.push_back(*name);
            if (k + 1 < parts.size()) {
              folder = folder->OpenFolder(*name);
            } else {
              const platform::EntryFacts facts = folder->Facts(*name);
              if (facts.isFolder || facts.isLink) return std::nullopt;
            }
          }
          return stored;
        } catch (const platform::PlatformError&) {
          return std::nullopt;
        }
      };
      survey_.storedName = [&](const std::string& name) -> std::optional<std::string> {
        try {
          return opened_->StoredName(name);
        } catch (const platform::PlatformError&) {
          return std::nullopt;
        }
      };
      survey_.readHead = [&](const std::vector<std::string>& parts, std::size_t limit) {
        if (parts.size() == 1) return opened_->ReadHead(parts[0], limit);
        try {
          const Reached at = Reach(parts[0], {parts.begin() + 1, parts.end()});
          return at.root->ReadHead(at.leaf, limit);
        } catch (const platform::PlatformError&) {
          return std::string();  // unread: nothing speaks for the worm
        }
      };
      survey_.folderFiles = [&](const std::string& name, std::size_t most) {
        return FolderFiles(name, most);
      };
      evidence_ = FindWormEvidence(survey_);
    });
  }

  // Every file in a root folder with its first bytes, or nothing when it holds more than
  // `most`, anything but files and folders, or cannot be read whole.
  std::optional<std::vector<InsideFile>> FolderFiles(const std::string& name, std::size_t most) {
    struct TooMany {};
    class Collect : public platform::TreeVisitor {
     public:
      explicit Collect(std::size_t most) : most_(most) {}
      void Visit(const platform::TreeItem& item, platform::ContentReader* content) override {
        if (item.kind == platform::TreeItem::Kind::kFolder) return;
        if (item.kind != platform::TreeItem::Kind::kFile || files.size() == most_) throw TooMany();
        InsideFile& file = files.emplace_back();
        std::string_view path = item.relativePath;
        while (!path.empty()) {
          const auto slash = path.find('/');
          file.parts.emplace_back(path.substr(0, slash));
          path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        }
        file.head.resize(kScriptHeadBytes);
        std::size_t got = 0;
        while (content != nullptr && got < file.head.size()) {
          const std::size_t n = content->Read(file.head.data() + got, file.head.size() - got);
          if (n == 0) break;
          got += n;
        }
        file.head.resize(got);
      }
      std::vector<InsideFile> files;

     private:
      std::size_t most_;
    } collect(most);
    try {
      opened_->Walk(name, collect);
    } catch (const TooMany&) {
      return std::nullopt;
    } catch (const platform::PlatformError&) {
      return std::nullopt;
    }
    return std::move(collect.files);
  }

  bool Asked(const Finding& finding) const { return asked_.count(FindingPath(finding)) != 0; }

  // The worm rules' findings no older rule asked about: one review of all of them where the
  // window or terminal offers one, else a question each.
  void WormFindings() {
    std::vector<const Finding*> pending;
    for (const Finding& finding : evidence_.Findings()) {
      if (!Asked(finding)) pending.push_back(&finding);
    }
    if (pending.empty()) return;
    if (s_.review == nullptr || !Review(pending)) {
      WormRemovals();
      if (!ended_) Reveals();
    }
  }

  // True when the review was answered (Clean or Leave all); false for one by one.
  bool Review(const std::vector<const Finding*>& pending) {
    ReviewPlan plan;
    platform::ReviewAnswer answer;
    const bool shown = steps_.Run(184, [&] {
      // Sizes and details read the entries, so they are gathered while the root is held.
      plan =
          PlanReview(pending, EscapedText(rootShown_), s_.keeper != nullptr, [&](const Finding& f) {
            platform::ReviewRow row;
            const bool removal = IsRemoval(f.kind);
            row.details = Details(f.name, f.below, f.isFolder, removal, &f);
            row.size = SizeOf(f);
            return row;
          });
      answer = AskLettingGo([&] { return s_.review->Show(plan.request); });
    });
    if (!shown) answer.choice = platform::ReviewChoice::kLeaveAll;
    if (answer.choice == platform::ReviewChoice::kOneByOne) return false;
    for (const Finding* finding : pending) {
      asked_.insert(FindingPath(*finding));
      if (IsRemoval(finding->kind)) {
        offered_.insert(FindingPath(*finding));
      } else {
        offeredVisible_.insert(FindingPath(*finding));
      }
    }
    if (s_.observer != nullptr && !lost_) {
      for (const Finding* f : pending) {
        TellFound(RuleOf(f->kind), f->name, f->below, f->isFolder, IsRemoval(f->kind), f);
      }
    }
    if (lost_) {
      TellLost();  // nothing is done on a drive that went away while the review was open
      return true;
    }
    if (answer.choice != platform::ReviewChoice::kClean) {
      for (const Finding* f : pending) TellLeft(f->name, f->below);
      return true;
    }
    std::vector<const Finding*> ticked;
    for (std::size_t g = 0; g < plan.findings.size(); ++g) {
      for (std::size_t r = 0; r < plan.findings[g].size(); ++r) {
        if (g < answer.ticked.size() && r < answer.ticked[g].size() && answer.ticked[g][r]) {
          ticked.push_back(plan.findings[g][r]);
        } else {
          TellLeft(plan.findings[g][r]->name, plan.findings[g][r]->below);
        }
      }
    }
    Clean(ticked);
    return true;
  }

  std::string SizeOf(const Finding& f) {
    try {
      const Reached at = Reach(f.name, f.below);
      if (!f.isFolder) return SizeText(static_cast<std::uint64_t>(at.root->Facts(at.leaf).size));
      std::size_t total = 0;
      at.root->FolderNames(at.leaf, 0, total);
      return std::to_string(total) + (total == 1 ? " item" : " items");
    } catch (const platform::PlatformError&) {
      return {};
    }
  }

  // The ticked findings as one piece of long work: removals first, each kept before it goes,
  // then what is made visible and renamed. Every box is shown after the work returned.
  void Clean(const std::vector<const Finding*>& ticked) {
    if (ticked.empty()) return;
    if (NoticedLoss()) {
      for (const Finding* f : ticked)
        TellLeft(f->name, f->below, "the drive was removed or replaced");
      return;
    }
    std::vector<Job> removals;
    std::vector<const Finding*> reveals;
    for (const Finding* f : ticked) {
      if (!IsRemoval(f->kind)) {
        reveals.push_back(f);
        continue;
      }
      std::optional<Job> job = Prepare(kFolderTitle, {186, 188}, f->name, f->below, f->isFolder);
      if (job) removals.push_back(std::move(*job));
    }
    std::vector<std::optional<std::string>> revealFailures(reveals.size());
    std::vector<std::optional<std::string>> renameFailures(reveals.size());
    std::vector<bool> shown(reveals.size(), false);
    bool cancelled = false;
    RunWork("Cleaning", EscapedText(rootShown_), 186, [&](platform::WorkProgress& progress) {
      for (Job& job : removals) {
        if (progress.Cancelled()) {
          cancelled = true;
          return;
        }
        DoJob(progress, job);
        if (job.removal.ended || job.kept.cancelled || job.removal.cancelledDuring) {
          cancelled = !job.removal.ended;
          return;
        }
      }
      progress.SetWhat("Making visible");
      progress.SetTotal(reveals.size(), platform::WorkProgress::Unit::kFiles);
      for (std::size_t k = 0; k < reveals.size(); ++k) {
        if (progress.Cancelled()) {
          cancelled = true;
          return;
        }
        const Finding& f = *reveals[k];
        try {
          const std::uint32_t now = opened_->GetAttributes(f.name);
          opened_->SetAttributes(f.name,
                                 now & ~(platform::attr::kHidden | platform::attr::kSystem));
          shown[k] = true;
        } catch (const std::exception& e) {
          revealFailures[k] = e.what();
          continue;
        }
        if (!f.newName.empty()) {
          try {
            opened_->Rename(f.name, f.newName);
          } catch (const std::exception& e) {
            renameFailures[k] = e.what();
          }
        }
        progress.Add(1);
      }
    });
    std::size_t finished = 0;
    for (Job& job : removals) {
      if (!job.started || ended_) break;
      ++finished;
      const bool gone = Finish(job);
      removed_ |= gone;
    }
    for (std::size_t j = finished; j < removals.size(); ++j) {
      Tell(platform::ScanActionKind::kLeft, removals[j].hostPath, removals[j].shown,
           ended_ ? "the drive was removed or replaced" : "cleaning was cancelled");
    }
    std::size_t k = 0;
    for (; k < reveals.size() && !ended_; ++k) {
      if (revealFailures[k]) {
        steps_.Report(192, *revealFailures[k]);
      }
      if (renameFailures[k]) steps_.Report(194, *renameFailures[k]);
      if (shown[k]) ++revealed_;
      if (shown[k] || revealFailures[k]) {
        TellShown(*reveals[k], revealFailures[k], renameFailures[k]);
      } else {
        TellLeft(reveals[k]->name, {}, "cleaning was cancelled");
      }
      if (revealFailures[k] && NoticedLoss()) {
        ++k;
        break;
      }
    }
    for (; k < reveals.size(); ++k) {
      TellLeft(reveals[k]->name, {}, "the drive was removed or replaced");
    }
    if (cancelled && !ended_) {
      s_.dialogs.ShowMessage("", "Cleaning was cancelled; what was not done yet is still on " +
                                     EscapedText(rootShown_) + " as it was.");
    }
  }

  // Worm shortcuts and their payloads that no older rule asked about, a question each.
  void WormRemovals() {
    for (const Finding& finding : evidence_.Findings()) {
      if (!IsRemoval(finding.kind) || Asked(finding)) continue;
      if (ended_ || !DrivePresent()) return;
      const WormQuestion question = QuestionFor(finding);
      if (!Confirmed(184, question.title, question.text, RuleOf(finding.kind), finding.name,
                     finding.isFolder, true, &finding)) {
        continue;
      }
      removed_ |= KeepClearAndRemove(question.title, {186, 188}, finding.name, finding.isFolder,
                                     finding.below);
    }
  }

  // What a worm hid is brought back: hidden and system cleared, nothing else; a folder whose
  // name shows as nothing also gets a name people can see.
  void Reveals() {
    for (const Finding& finding : evidence_.Findings()) {
      if (IsRemoval(finding.kind) || Asked(finding)) continue;
      if (ended_ || !DrivePresent()) return;
      const WormQuestion question = QuestionFor(finding);
      if (!Confirmed(190, question.title, question.text, RuleOf(finding.kind), finding.name,
                     finding.isFolder, false, &finding)) {
        continue;
      }
      if (lost_) {
        TellLeft(finding.name, {}, "the drive was removed or replaced");
        return TellLost();
      }
      std::optional<std::string> revealFailure, renameFailure;
      const bool shown = steps_.Run(192, [&] {
        try {
          const std::uint32_t now = opened_->GetAttributes(finding.name);
          opened_->SetAttributes(finding.name,
                                 now & ~(platform::attr::kHidden | platform::attr::kSystem));
        } catch (const std::exception& e) {
          revealFailure = e.what();
          throw;
        }
      });
      if (!shown) {
        TellShown(finding, revealFailure, {});
        NoticedLoss();
        continue;
      }
      ++revealed_;
      if (!finding.newName.empty()) {
        steps_.Run(194, [&] {
          try {
            opened_->Rename(finding.name, finding.newName);
          } catch (const std::exception& e) {
            renameFailure = e.what();
            throw;
          }
        });
      }
      TellShown(finding, {}, renameFailure);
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
                          bool isFolder, const std::vector<std::string>& below = {}) {
    if (NoticedLoss()) {  // while the question waited
      TellLeft(name, below, "the drive was removed or replaced");
      return false;
    }
    std::optional<Job> job = Prepare(title, steps, name, below, isFolder);
    if (!job) return false;
    RunWork(job->copy == Copy::kKept ? "Keeping a copy of" : "Removing", job->shown, steps.remove,
            [&](platform::WorkProgress& progress) { DoJob(progress, *job); });
    return Finish(*job);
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

  // One confirmed removal: the entry, where it is reached, and what the work did to it.
  struct Job {
    std::string title;
    std::string key;  // the entry's path below the root, as the offers count it
    RemovalSteps steps{};
    bool isFolder = false;
    KeptKind kind = KeptKind::kRuled;  // what the store says it was
    std::string path;                  // as the store records it
    std::string shown;                 // as people see it: escaped, one line
    std::string hostPath;              // where it is on this system, as stored
    std::string keptId;                // the store's id of its copy, once kept
    Reached at;
    Copy copy = Copy::kNotAsked;
    KeepOutcome kept;
    RemovalOutcome removal;
    bool started = false;  // the work reached it
  };

  // On the window's thread, with the root held: the entry reached; a failure is reported under
  // the removal's step and leaves the entry where it is.
  std::optional<Job> Prepare(const std::string& title, RemovalSteps steps, const std::string& name,
                             const std::vector<std::string>& below, bool isFolder) {
    Job job;
    job.title = title;
    job.key = name;
    for (const std::string& part : below) job.key += "\\" + part;
    job.steps = steps;
    job.isFolder = isFolder;
    // The store records the path as it is; people see it escaped, one line whatever it holds.
    job.path = below.empty() ? DrivePath(root_, name) : ShownPath(name, below);
    try {
      job.at = Reach(name, below);
      job.shown = EscapedText(below.empty() ? PathForPeople(name)
                                            : NestedForPeople(name, below, *job.at.root));
      job.hostPath = job.at.root->HostLocation(job.at.leaf);
    } catch (const std::exception& e) {
      if (!NoticedLoss()) steps_.Report(steps.remove, e.what());
      Tell(platform::ScanActionKind::kFailed, HostPath(name, below), ShownForPeople(name, below),
           e.what());
      return std::nullopt;
    }
    job.copy = s_.keeper != nullptr ? Copy::kKept : Copy::kNotAsked;
    // A worm's own part, whichever rule asked about it, is told apart in the store; a file
    // taken from inside a folder is always the worm's.
    const Finding* finding = below.empty() ? evidence_.FindingFor(name) : nullptr;
    if (!below.empty() || (finding != nullptr && finding->kind == FindingKind::kWormPayload)) {
      job.kind = KeptKind::kWormPayload;
    } else if (finding != nullptr && finding->kind == FindingKind::kWormShortcut) {
      job.kind = KeptKind::kWormShortcut;
    }
    return job;
  }

  // Runs on the worker: keeps a copy when asked to, clears the entry's attributes, then removes
  // it. A failed clear does not stop the removal, which the file system may still allow.
  void DoJob(platform::WorkProgress& progress, Job& job) {
    job.started = true;
    if (job.copy == Copy::kKept) {
      job.kept = KeepCopy(progress, *job.at.root, job.at.leaf, job.path, job.isFolder, job.kind);
      if (job.kept.cancelled || job.kept.failure) return;
      job.keptId = s_.keeper->LastKeptId();
    }
    ClearAndRemove(progress, *job.at.root, job.at.leaf, job.isFolder, job.copy == Copy::kKept,
                   job.removal);
  }

  // Back on the window's thread: the boxes for what the work did; after a copy that could not
  // be made, the offer to remove the entry all the same. True when the entry is gone. A removal
  // that finds the drive gone or replaced ends the scan: nothing more is asked about a drive
  // that is not the one scanned.
  bool Finish(Job& job) {
    const bool gone = FinishJob(job);
    if (gone) {
      Tell(platform::ScanActionKind::kDeleted, job.hostPath, job.shown, {},
           job.copy == Copy::kKept ? job.keptId : std::string());
    } else {
      Tell(platform::ScanActionKind::kFailed, job.hostPath, job.shown, WhyNotRemoved(job));
    }
    return gone;
  }

  // Why a confirmed removal did not happen, in plain words.
  static std::string WhyNotRemoved(const Job& job) {
    const RemovalOutcome& out = job.removal;
    if (job.kept.cancelled) return "keeping a copy was cancelled";
    if (out.removeFailure) return *out.removeFailure;
    if (out.cancelledBefore || out.cancelledDuring) return "the removal was cancelled";
    if (out.ended) return "the drive was removed or replaced";
    if (job.kept.failure) return "no copy could be kept: " + *job.kept.failure;
    return "the drive was removed or replaced";
  }

  bool FinishJob(Job& job) {
    if (job.kept.cancelled) {
      s_.dialogs.ShowMessage("", job.shown + ": Keeping a copy was cancelled." +
                                     EscapedText(job.kept.note) + " It was not removed.");
      return false;
    }
    if (job.kept.failure) {
      // A copy that failed because the drive went is told as the drive's going, once.
      if (NoticedLoss()) return false;
      job.copy = AfterKeepFailed(job.title, job.shown, EscapedText(*job.kept.failure));
      if (job.copy == Copy::kLost) TellLost();
      if (job.copy == Copy::kNone || job.copy == Copy::kLost) return false;
      RunWork("Removing", job.shown, job.steps.remove, [&](platform::WorkProgress& progress) {
        ClearAndRemove(progress, *job.at.root, job.at.leaf, job.isFolder, false, job.removal);
      });
    }
    const bool gone = Told(job.removal, job.steps, job.shown, job.copy);
    if (gone) {
      removedEntries_.insert(job.key);
      if (job.copy == Copy::kKept) ++keptCopies_;
    }
    return gone;
  }

  // Runs on the worker: nothing here may show a box.
  KeepOutcome KeepCopy(platform::WorkProgress& progress, platform::OpenedRoot& at,
                       const std::string& name, const std::string& path, bool isFolder,
                       KeptKind kind) {
    KeepOutcome outcome;
    try {
      s_.keeper->Keep(at, root_, name, path, isFolder, kind, &progress);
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
  void ClearAndRemove(platform::WorkProgress& progress, platform::OpenedRoot& at,
                      const std::string& name, bool isFolder, bool kept, RemovalOutcome& out) {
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
      at.SetAttributes(name, 0);
    } catch (const std::exception& e) {
      out.clearFailure = e.what();
      if (!at.SameVolume()) {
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
            at, name, isFolder ? check : [] {});
      } else if (isFolder) {
        at.RemoveFolderTreeWithCheck(name, check);
      } else {
        at.RemoveFile(name);
      }
      out.gone = true;
      return;
    } catch (const platform::WorkCancelled&) {
      out.cancelledDuring = true;
    } catch (const std::exception& e) {
      out.removeFailure = e.what();
    }
    if (kept) settle([&] { s_.keeper->RemovalFailed(at, name); });
    if (!at.SameVolume()) out.ended = true;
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
      // The owner's folder of that name, which a worm hid behind a shortcut, is shown instead.
      if (evidence_.OwnersFolder(entry.name)) continue;
      // The drive's presence is asked before anything would be done with an entry; for the
      // others there is nothing a vanished drive could change. A large root stays quick.
      if (ended_ || !DrivePresent()) return;  // 110
      if (recycler) {                         // 112
        if (Confirmed(114, kFolderTitle, HighRiskQuestion("Folder <Recycler>"), "recycler-folder",
                      entry.name, true)) {
          removed_ |= KeepClearAndRemove(kFolderTitle, {116, 118}, entry.name, true);
        }
      } else {  // 120
        if (Confirmed(122, kFolderTitle, HighRiskQuestion("Folder <System>"), "system-folder",
                      entry.name, true)) {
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
      if (!Confirmed(n + 2, kFolderTitle, HighRiskQuestion(threat.promptHead), threat.rule, name,
                     false)) {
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
      const std::string shown = EscapedText(PathForPeople(entry.name));
      if (!Confirmed(228, kMaliciousFileTitle, MaliciousFileQuestion(shown), "malicious-file",
                     entry.name, false)) {
        continue;
      }
      // 234: only a removal that really happened counts.
      removed_ |= KeepClearAndRemove(kMaliciousFileTitle, {230, 232}, entry.name, false);
    }
  }

  // One summary: the two lines of a finished scan, where they tell the truth, or a line that
  // says what was left on the drive or that the drive went away before the scan ended.
  void Summarize() {
    outcome_.found = static_cast<int>(offered_.size());
    outcome_.removed = static_cast<int>(removedEntries_.size());
    outcome_.offeredVisible = static_cast<int>(offeredVisible_.size());
    outcome_.failed = failed_;
    const int found = outcome_.found, removed = outcome_.removed, left = found - removed;
    if (outcome_.interrupted) {
      Summary(238,
              "Scan Interrupted on " + rootShown_ + " (" +
                  (removed == 0 ? std::string("nothing") : ThreatCount(removed)) + " removed)",
              [&](const std::string& now) { return InterruptedLine(now, removed); });
    } else if (removed_ && left <= 0) {  // 236
      Summary(238, "Virus Removed Successfully",
              [](const std::string& now) { return RemovalLine(now); });
    } else if (found == 0) {  // 244
      Summary(246, "No Threats Found on " + rootShown_,
              [](const std::string& now) { return NoThreatLine(now); });
    } else if (removed == 0) {
      Summary(246,
              "Threats Left on " + rootShown_ + " (" + ThreatCount(found) + " found, none removed)",
              [&](const std::string& now) { return ThreatsLeftLine(now, found); });
    } else {
      Summary(238,
              "Threats Left on " + rootShown_ + " (" + ThreatCount(found) + " found, " +
                  std::to_string(removed) + " removed)",
              [&](const std::string& now) { return SomeRemovedLine(now, removed, left); });
    }
    removed_ = false;  // 252
    opened_.reset();   // 254
  }

  // The caption, the history file and the list, each line composed with the clock read anew.
  template <class Line>
  void Summary(int step, const std::string& caption, const Line& line) {
    steps_.Run(step, [&] { caption_.SetCaption(caption); });
    steps_.Run(step + 2,
               [&] { AppendToScanLog(s_.fs, s_.scanLogPath, line(GeneralDateNow(s_.clock))); });
    steps_.Run(step + 4, [&] { history_.AddItem(line(GeneralDateNow(s_.clock))); });
  }

  const ScanServices& s_;
  platform::CaptionControl& caption_;
  platform::HistoryListControl& history_;
  const std::string root_;
  const std::string rootShown_;  // the drive as people know it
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
  std::set<std::string> asked_;    // entries a question was asked about, by path below the root
  int revealed_ = 0;               // entries made visible again
  int keptCopies_ = 0;             // copies kept of entries that were then removed
  std::set<std::string> offered_;  // entries offered for removal, by path below the root
  std::set<std::string> offeredVisible_;  // entries offered to be made visible, likewise
  int failed_ = 0;                        // actions that failed after a Yes
  std::set<std::string> removedEntries_;  // of those, the ones removed
  ScanOutcome outcome_;
};

}  // namespace

ScanOutcome StartScanning(const ScanServices& services, platform::CaptionControl& caption,
                          platform::HistoryListControl& history, const std::string& root) {
  return DriveScan(services, caption, history, root).Run();
}

}  // namespace dw::scan
