#pragma once

// One scan of one drive, its work split over the drive_scan*.cpp files by role. Private to
// those files: everyone else calls StartScanning.

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls.h"
#include "platform/long_work.h"
#include "platform/opened_root.h"
#include "platform/scan_observer.h"
#include "scan/drive_scan.h"
#include "scan/failure_report.h"
#include "scan/keep_before_removal.h"
#include "scan/readers/shortcut_reader.h"
#include "scan/rules/owners_file_guard.h"
#include "scan/rules/root_survey.h"
#include "scan/rules/threat_rules.h"
#include "scan/rules/worm_evidence.h"
#include "scan/scan_history.h"
#include "scan/scan_services.h"
#include "scan/texts/date_text.h"

namespace dw::scan {

// The name a finding's rule goes by in reports.
const char* RuleOf(FindingKind kind);

// The steps that clear an entry's attributes and remove it.
struct RemovalSteps {
  int clear;
  int remove;
};

class DriveScan {
 public:
  DriveScan(const ScanServices& services, platform::CaptionControl& caption,
            platform::HistoryListControl& history, const std::string& root);
  ScanOutcome Run();

 private:
  // An entry inside a root folder, reached through the folders it lies in.
  struct Reached {
    std::vector<std::unique_ptr<platform::OpenedRoot>> folders;  // outermost first
    platform::OpenedRoot* root = nullptr;  // where the entry is reached by `leaf`
    std::string leaf;
  };

  enum class Copy {
    kKept,      // a copy is in the store
    kNotAsked,  // no store of kept items, or the user chose to remove it without a copy
    kNone,      // no copy could be made: the entry stays
    kLost,      // the drive went away or was replaced while the user was asked about removing it
  };

  struct KeepOutcome {
    std::optional<std::string> failure;  // why no copy could be made
    // The entry is not what was asked about, or changed while it was copied: it stays.
    std::optional<std::string> changed;
    bool cancelled = false;
    std::string note;  // what a cancel left behind
  };

  // What the clear and the removal did, told on the window's thread once the work returned.
  struct RemovalOutcome {
    std::optional<std::string> clearFailure;
    std::optional<std::string> removeFailure;
    std::optional<std::string> partlyLeft;   // what stayed as its copy does not hold it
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

  // ---- drive_scan.cpp: the guard, the one listing, the questions, the summary

  // The drive is there and is still the one the scan started on.
  bool DrivePresent();
  // True when the drive went away or was replaced since the scan began; the first time, the
  // user is told and the scan ends.
  bool NoticedLoss();
  void TellLost();
  // The one look at the root that every pass reads: the entries in listing order, each with
  // its attributes. A listing that fails is told with the folder pass's step, the first that
  // lists, and leaves every pass with nothing to go through.
  bool Survey();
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
  void TakeBack();
  // Asks about a root entry; only a Yes leads anywhere. Each entry is asked about by one rule
  // only, the first that offers it, except where the older rules ask twice by design.
  // A drive lost while it was asked ends the scan; after a Yes that is told by the removal.
  bool Confirmed(int step, const std::string& title, const std::string& question, const char* rule,
                 const std::string& name, bool isFolder, bool removal = true,
                 const Finding* finding = nullptr);
  // One summary: the two lines of a finished scan, where they tell the truth, or a line that
  // says what was left on the drive or that the drive went away before the scan ended.
  void Summarize();
  // The caption, the history file and the list, each line composed with the clock read anew.
  template <class Line>
  void Summary(int step, const std::string& caption, const Line& line) {
    steps_.Run(step, [&] { caption_.SetCaption(caption); });
    steps_.Run(step + 2,
               [&] { AppendToScanLog(s_.fs, s_.scanLogPath, line(GeneralDateNow(s_.clock))); });
    steps_.Run(step + 4, [&] { history_.AddItem(line(GeneralDateNow(s_.clock))); });
  }

  // ---- drive_scan_places.cpp: where an entry is, and as people find it

  // Where an entry is, as people find it on this system.
  std::string PathForPeople(const std::string& name) const;
  // Where an entry is on this system, exactly as stored, for the observer.
  std::string HostPath(const std::string& name, const std::vector<std::string>& below);
  std::string ShownForPeople(const std::string& name, const std::vector<std::string>& below);
  // The evidence shown with a question or a review's row.
  std::string Details(const std::string& name, const std::vector<std::string>& below, bool isFolder,
                      bool removal, const Finding* finding);
  Reached Reach(const std::string& name, const std::vector<std::string>& below);
  // An entry inside a root folder as people find it: its real place where the host names it
  // otherwise than the drive path does, else the drive path.
  std::string NestedForPeople(const std::string& name, const std::vector<std::string>& below,
                              platform::OpenedRoot& at) const;
  // How an entry inside a root folder is shown: every part as DrivePath shows a name.
  std::string ShownPath(const std::string& name, const std::vector<std::string>& below) const;

  // ---- drive_scan_reports.cpp: what the observer is told

  // The facts of one finding as fields, read while the root is held.
  void TellFound(const char* rule, const std::string& name, const std::vector<std::string>& below,
                 bool isFolder, bool removal, const Finding* finding);
  void Tell(platform::ScanActionKind kind, const std::string& path, const std::string& shown,
            std::string reason = {}, std::string keptId = {}, std::string newName = {});
  void TellLeft(const std::string& name, const std::vector<std::string>& below,
                std::string reason = {});
  // Made visible, then renamed where it was offered a name; each failure told with its reason.
  void TellShown(const Finding& f, const std::optional<std::string>& revealFailure,
                 const std::optional<std::string>& renameFailure);

  // ---- drive_scan_named_rules.cpp: the named folders and files, and marked files

  // What an older rule found, gathered for the review instead of asked about: the entry as a
  // removal finding, so the review and the cleaning take it as any other, with the rule's own
  // question, title, report name and steps, and the tick it starts with.
  struct OlderOffer {
    Finding finding;
    std::string title;
    std::string question;
    const char* rule = "";
    RemovalSteps steps{};
    bool ticked = false;
    std::string reason;  // why it starts ticked or not, for its details
  };

  // While gathering, records the finding and answers false; otherwise asks the rule's
  // question. A gathered entry is not gathered again by a later rule.
  bool OlderRule(int step, const std::string& title, const std::string& question, const char* rule,
                 const std::string& name, bool isFolder, RemovalSteps removal);
  const OlderOffer* OlderOf(const Finding& finding) const;
  void FolderPass();
  // A case-sensitive drive can hold several spellings of the name; each is offered in turn
  // with the same question. They are the survey's files of that name, letter case ignored as
  // the drive's owner would find them.
  void NamedFilePass(const NamedThreat& threat);
  // The survey's files, less those the named-file steps removed.
  void FilePass();

  // ---- drive_scan_worm_rules.cpp: today's shortcut worms, a question each

  // The survey read for the marks of today's shortcut worms: each root shortcut read once,
  // within the reader's bounds.
  void LookForWorms();
  // Every file in a root folder with its first bytes, or nothing when it holds more than
  // `most`, anything but files and folders, or cannot be read whole.
  std::optional<std::vector<InsideFile>> FolderFiles(const std::string& name, std::size_t most);
  // A root shortcut read front to back as far as Windows reads it. Throws PlatformError.
  Shortcut ReadRootShortcut(const std::string& name);
  // A digest of all of a root file, read as a stream; empty when it cannot be read.
  std::optional<std::string> Digest(const std::string& name);
  bool Asked(const Finding& finding) const;
  // The worm rules' findings no older rule asked about, a question each.
  void WormFindings();
  // Worm shortcuts and their payloads that no older rule asked about, a question each.
  void WormRemovals();
  // What a worm hid is brought back: hidden and system cleared, nothing else; a folder whose
  // name shows as nothing also gets a name people can see.
  void Reveals();

  // ---- drive_scan_review.cpp: one review of every rule's findings, the ticked cleaned

  // Gathers what the older rules find without asking, and reviews it with the worm rules'
  // findings; an entry both found is the worm rules' row. True when the scan is done with the
  // drive's findings (answered, nothing found, or the drive lost); false for one by one.
  bool ReviewEverything();
  // True when the review was answered (Clean or Leave all); false for one by one.
  bool Review(const std::vector<const Finding*>& worm, const std::vector<const Finding*>& older);
  const char* RuleFor(const Finding& f) const;
  std::string SizeOf(const Finding& f);
  // The ticked findings as one piece of long work: removals first, each kept before it goes,
  // then what is made visible and renamed. Every box is shown after the work returned.
  void Clean(const std::vector<const Finding*>& ticked);

  // ---- drive_scan_removal.cpp: a confirmed removal: kept, cleared, removed

  // After a Yes: keeps a copy when asked to, clears the entry's attributes, then removes it;
  // true when the entry is gone. A failed clear is reported but does not stop the removal,
  // which the file system may still allow. A removal that finds the drive gone or replaced
  // ends the scan: nothing more is asked about a drive that is not the one scanned. The file
  // work runs through the long-work runner; every box is shown here, after it returned.
  bool KeepClearAndRemove(const std::string& title, RemovalSteps steps, const std::string& name,
                          bool isFolder, const std::vector<std::string>& below = {});
  // On the window's thread, with the root held: the entry reached; a failure is reported under
  // the removal's step and leaves the entry where it is.
  std::optional<Job> Prepare(const std::string& title, RemovalSteps steps, const std::string& name,
                             const std::vector<std::string>& below, bool isFolder);
  // Runs on the worker: keeps a copy when asked to, clears the entry's attributes, then removes
  // it. A failed clear does not stop the removal, which the file system may still allow.
  void DoJob(platform::WorkProgress& progress, Job& job);
  // The confirmed removals of a review as one batch: every copy, one settling of them all, then
  // every removal. False when it stopped early (cancelled, or the drive went); what it did not
  // reach is marked not started.
  bool RemoveBatch(platform::WorkProgress& progress, std::vector<Job>& removals);
  // Back on the window's thread: the boxes for what the work did; after a copy that could not
  // be made, the offer to remove the entry all the same. True when the entry is gone. A removal
  // that finds the drive gone or replaced ends the scan: nothing more is asked about a drive
  // that is not the one scanned.
  bool Finish(Job& job);
  // Why a confirmed removal did not happen, in plain words.
  static std::string WhyNotRemoved(const Job& job);
  bool FinishJob(Job& job);
  // Runs on the worker: nothing here may show a box.
  KeepOutcome KeepCopy(platform::WorkProgress& progress, platform::OpenedRoot& at,
                       const std::string& name, const std::string& path, bool isFolder,
                       KeptKind kind);
  // Runs on the worker. A Cancel before the removal began leaves the entry whole and forgets
  // its copy; a Cancel during a folder's removal stops it there, the copy of all of it staying
  // in the store marked as partly removed.
  void ClearAndRemove(platform::WorkProgress& progress, platform::OpenedRoot& at,
                      const std::string& name, bool isFolder, bool kept, RemovalOutcome& out);
  // Back on the window's thread: the reports and messages of what the work did, in the order
  // the steps ran.
  bool Told(const RemovalOutcome& out, RemovalSteps steps, const std::string& shown, Copy copy);
  // The runner's own failure (it could not start the work) is reported under `step`.
  void RunWork(const std::string& what, const std::string& shown, int step,
               const std::function<void(platform::WorkProgress&)>& work);
  // No copy could be made: says so, and offers to remove the entry all the same.
  Copy AfterKeepFailed(const std::string& title, const std::string& shown, std::string reason);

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
  std::set<std::string> asked_;   // entries a question was asked about, by path below the root
  bool gathering_ = false;        // the older rules record what they find, asking nothing
  std::deque<OlderOffer> older_;  // what they found, in the order they would have asked
  std::unordered_map<const Finding*, const OlderOffer*> olderOf_;  // by the offer's finding
  std::set<std::string> olderNames_;                               // the root entries gathered
  std::optional<OwnersFileGuard> guard_;  // made when an older rule's row would start ticked
  int revealed_ = 0;                      // entries made visible again
  std::vector<std::string> renamedTo_;    // the names blank-named folders were given
  int keptCopies_ = 0;                    // copies kept of entries that were then removed
  std::set<std::string> offered_;         // entries offered for removal, by path below the root
  std::set<std::string> offeredVisible_;  // entries offered to be made visible, likewise
  int failed_ = 0;                        // actions that failed after a Yes
  std::set<std::string> removedEntries_;  // of those, the ones removed
  ScanOutcome outcome_;
};

}  // namespace dw::scan
