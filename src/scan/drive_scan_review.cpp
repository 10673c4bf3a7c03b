/*
 * Gathers every rule's findings into one review and carries out the ticked ones as a single piece
 * of long work. ReviewEverything runs the older passes in gathering mode and merges their offers
 * with the worm findings; Review shows the plan, records what was offered and passes the ticked
 * rows to Clean. Clean prepares the jobs, lets RemoveBatch and the reveals run on the worker, and
 * only then shows boxes and reports. Findings travel as pointers into evidence_ and older_, so
 * neither may change until Clean is done.
 */
#include "scan/drive_scan_run.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/attributes.h"
#include "platform/platform_error.h"
#include "scan/review_plan.h"
#include "scan/texts/escaped_text.h"
#include "scan/texts/size_text.h"

namespace dw::scan {

bool DriveScan::ReviewEverything() {
  // While this is set the older rules record offers instead of asking, so it has to be cleared
  // again before the scan can go on to one-by-one questions.
  gathering_ = true;
  FolderPass();
  for (const NamedThreat& threat : kNamedThreats) {
    if (!ended_) NamedFilePass(threat);
  }
  if (!ended_ && DrivePresent()) FilePass();  // 170
  gathering_ = false;
  // A pass can end the scan by noticing that the drive is gone; true then keeps the caller from
  // asking about it one by one.
  if (ended_) return true;
  std::vector<const Finding*> worm, older;
  for (const Finding& finding : evidence_.Findings()) worm.push_back(&finding);
  // The worm rules know more of an entry both found: theirs is its row.
  for (const OlderOffer& offer : older_) {
    if (evidence_.FindingFor(offer.finding.name) == nullptr) older.push_back(&offer.finding);
  }
  if (worm.empty() && older.empty()) return true;
  return Review(worm, older);
}

const char* DriveScan::RuleFor(const Finding& f) const {
  const OlderOffer* offer = OlderOf(f);
  return offer != nullptr ? offer->rule : RuleOf(f.kind);
}

bool DriveScan::Review(const std::vector<const Finding*>& worm,
                       const std::vector<const Finding*>& older) {
  ReviewPlan plan;
  platform::ReviewAnswer answer;
  const bool shown = steps_.Run(184, [&] {
    // Sizes and details read the entries, so they are gathered while the root is held.
    plan = PlanReview(
        worm, older, EscapedText(rootShown_), s_.keeper != nullptr, [&](const Finding& f) {
          platform::ReviewRow row;
          const OlderOffer* offer = OlderOf(f);
          const bool removal = IsRemoval(f.kind);
          // An older offer passes no finding, so Details adds no worm evidence to its row; the
          // offer's own reason is appended below.
          row.details = Details(f.name, f.below, f.isFolder, removal, offer ? nullptr : &f);
          if (offer != nullptr) {
            row.name = offer->question;
            row.ticked = offer->ticked;
            row.details += offer->reason;
          }
          row.size = SizeOf(f);
          return row;
        });
    answer = AskLettingGo([&] { return s_.review->Show(plan.request); });
  });
  // When the step failed there is no answer to act on, so it counts as Leave all and nothing on
  // the drive is changed.
  if (!shown) answer.choice = platform::ReviewChoice::kLeaveAll;
  // Returns before anything is recorded or told, so these entries do not yet count as asked about
  // when the single questions begin.
  if (answer.choice == platform::ReviewChoice::kOneByOne) return false;
  std::vector<const Finding*> pending = worm;
  pending.insert(pending.end(), older.begin(), older.end());
  for (const Finding* finding : pending) {
    asked_.insert(FindingPath(*finding));
    if (IsRemoval(finding->kind)) {
      offered_.insert(FindingPath(*finding));
    } else {
      offeredVisible_.insert(FindingPath(*finding));
    }
  }
  // The findings are told before any action on them, and only while the drive is still there, as
  // TellFound reads it.
  if (s_.observer != nullptr && !lost_) {
    for (const Finding* f : pending) {
      TellFound(RuleFor(*f), f->name, f->below, f->isFolder, IsRemoval(f->kind), f);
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
      // The answer's ticks run parallel to the plan's groups and rows. A row the answer does not
      // reach counts as not ticked: with three rows and two ticks returned, the third is left.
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

// Gives a file's size or a folder's count, such as "1 item" or "3 items". An entry that cannot be
// read gets an empty text, so that one bad entry does not cost the whole review.
std::string DriveScan::SizeOf(const Finding& f) {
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

bool DriveScan::RemoveBatch(platform::WorkProgress& progress, std::vector<Job>& removals) {
  // Every copy first, then one flush for all of them, then the removals: nothing leaves the
  // drive before its copy is on the disk, and the disk is waited for once.
  KeepingBatch batch(s_.keeper);
  for (Job& job : removals) {
    if (progress.Cancelled()) {
      batch.Drop();
      // With no job marked as started, Clean finishes none of them and tells each as left.
      for (Job& each : removals) each.started = false;
      return false;
    }
    job.started = true;
    if (job.copy != Copy::kKept) continue;
    job.kept = KeepCopy(progress, *job.at.root, job.at.leaf, job.path, job.isFolder, job.kind);
    if (job.kept.cancelled) {
      // What was kept before it was never touched: it all stays, and so do its copies.
      batch.Drop();
      for (Job& each : removals) each.started = false;
      return false;
    }
    // The id is noted at once, because the next copy replaces what the keeper calls its last. A
    // job whose copy failed does not stop the others; it is skipped below and settled in Finish.
    if (!job.kept.failure && !job.kept.changed) job.keptId = s_.keeper->LastKeptId();
  }
  batch.Settle();
  for (Job& job : removals) {
    if (job.copy == Copy::kKept && !job.kept.failure && !job.kept.changed) {
      try {
        // ClearAndRemove passes no id to the keeper, so the copy has to be chosen first. After
        // three copies the keeper still stands on the third when the first entry's turn comes.
        s_.keeper->Choose(job.keptId);
        job.keptId = s_.keeper->LastKeptId();
      } catch (const std::exception& e) {
        // Taken as a failed copy: the entry is not removed here, and Finish offers to remove it
        // without one.
        job.kept.failure = e.what();
      }
    }
    // The job stays marked as started, so that Finish still tells why it was not removed.
    if (job.copy == Copy::kKept && (job.kept.failure || job.kept.changed)) continue;
    ClearAndRemove(progress, *job.at.root, job.at.leaf, job.isFolder, job.copy == Copy::kKept,
                   job.removal);
    // A plain failure to clear or remove does not stop the batch; only a cancel or a lost drive
    // does. If the third of five jobs is cancelled, the first three are finished and the last two
    // give up their copies and are told as left.
    if (job.removal.ended || job.removal.cancelledDuring || job.removal.cancelledBefore) {
      // What follows was kept but stays on the drive: its copies go.
      for (Job* next = &job + 1; next != removals.data() + removals.size(); ++next) {
        if (next->copy == Copy::kKept && !next->kept.failure && !next->kept.changed) {
          try {
            s_.keeper->Choose(next->keptId);
            s_.keeper->Unkeep();
          } catch (const std::exception& e) {
            // Put on the job that stopped the batch, since the later ones are never finished and
            // their messages would not be shown.
            job.removal.storeMessages.push_back(e.what());
          }
        }
        next->started = false;
      }
      return false;
    }
  }
  return true;
}

void DriveScan::Clean(const std::vector<const Finding*>& ticked) {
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
    // An older rule's row is removed under that rule's own title and steps.
    const OlderOffer* offer = OlderOf(*f);
    // An entry that cannot be reached gives no job; Prepare has already reported it, so it is
    // simply left out.
    std::optional<Job> job =
        offer != nullptr ? Prepare(offer->title, offer->steps, f->name, f->below, f->isFolder)
                         : Prepare(kFolderTitle, {186, 188}, f->name, f->below, f->isFolder);
    if (job) removals.push_back(std::move(*job));
  }
  // Sized before the work starts, one slot for each reveal: the worker only fills them in, and
  // they are read after it returned.
  std::vector<std::optional<std::string>> revealFailures(reveals.size());
  std::vector<std::optional<std::string>> renameFailures(reveals.size());
  std::vector<bool> shown(reveals.size(), false);
  bool cancelled = false;
  RunWork("Cleaning", EscapedText(rootShown_), 186, [&](platform::WorkProgress& progress) {
    if (!RemoveBatch(progress, removals)) {
      // A batch also stops early when the drive went, which must not be told as the user's cancel.
      cancelled = !ended_ && !lost_;
      for (const Job& job : removals) {
        if (job.removal.ended) cancelled = false;
      }
      return;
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
        // The attributes are read anew and only two bits are taken away, so a read-only hidden
        // file stays read-only.
        const std::uint32_t now = opened_->GetAttributes(f.name);
        opened_->SetAttributes(f.name, now & ~(platform::attr::kHidden | platform::attr::kSystem));
        shown[k] = true;
      } catch (const std::exception& e) {
        revealFailures[k] = e.what();
        // No rename is tried on an entry that could not be made visible.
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
    // Started jobs come first in the list, so the first one not started ends the loop. Finish can
    // itself end the scan, and the jobs after it are then told as left with the drive's loss as
    // the reason.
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
    // An entry whose rename failed still counts as made visible, but its new name is not listed.
    if (shown[k] && !reveals[k]->newName.empty() && !renameFailures[k]) {
      renamedTo_.push_back(reveals[k]->newName);
    }
    // Neither shown nor failed means that the worker never came to this entry.
    if (shown[k] || revealFailures[k]) {
      TellShown(*reveals[k], revealFailures[k], renameFailures[k]);
    } else {
      TellLeft(reveals[k]->name, {}, "cleaning was cancelled");
    }
    // The drive is checked only after a failed reveal. This entry has been told already, so k
    // moves past it before the loop below tells the rest.
    if (revealFailures[k] && NoticedLoss()) {
      ++k;
      break;
    }
  }
  for (; k < reveals.size(); ++k) {
    TellLeft(reveals[k]->name, {}, "the drive was removed or replaced");
  }
  // When the scan has ended the user has already heard about the drive, so this box is left out.
  if (cancelled && !ended_) {
    s_.dialogs.ShowMessage("", "Cleaning was cancelled; what was not done yet is still on " +
                                   EscapedText(rootShown_) + " as it was.");
  }
}

}  // namespace dw::scan
