#include "scan/drive_scan_run.h"
#include "scan/rules/finding_kinds.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/attributes.h"
#include "scan/paths.h"
#include "scan/texts/escaped_text.h"

namespace dw::scan {

using platform::Answer;

namespace {

constexpr std::uint32_t kClearedBeforeRemoval =
    platform::attr::kReadOnly | platform::attr::kHidden | platform::attr::kSystem;

}  // namespace

bool DriveScan::KeepClearAndRemove(const std::string& title, RemovalSteps steps,
                                   const std::string& name, bool isFolder,
                                   const std::vector<std::string>& below) {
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

std::optional<DriveScan::Job> DriveScan::Prepare(const std::string& title, RemovalSteps steps,
                                                 const std::string& name,
                                                 const std::vector<std::string>& below,
                                                 bool isFolder) {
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
  if (!below.empty()) {
    job.kind = KeptKind::kWormPayload;
  } else if (finding != nullptr) {
    job.kind = RowOf(finding->kind).kept;
  }
  return job;
}

void DriveScan::DoJob(platform::WorkProgress& progress, Job& job) {
  job.started = true;
  if (job.copy == Copy::kKept) {
    job.kept = KeepCopy(progress, *job.at.root, job.at.leaf, job.path, job.isFolder, job.kind);
    if (job.kept.cancelled || job.kept.failure || job.kept.changed) return;
    job.keptId = s_.keeper->LastKeptId();
  }
  ClearAndRemove(progress, *job.at.root, job.at.leaf, job.isFolder, job.copy == Copy::kKept,
                 job.removal);
}

bool DriveScan::Finish(Job& job) {
  const bool gone = FinishJob(job);
  if (gone) {
    // FinishJob may have changed job.copy, so the id is passed on only where the entry went with a
    // copy behind it.
    Tell(platform::ScanActionKind::kDeleted, job.hostPath, job.shown, {},
         job.copy == Copy::kKept ? job.keptId : std::string());
  } else {
    Tell(platform::ScanActionKind::kFailed, job.hostPath, job.shown, WhyNotRemoved(job));
  }
  return gone;
}

std::string DriveScan::WhyNotRemoved(const Job& job) {
  const RemovalOutcome& out = job.removal;
  if (job.kept.cancelled) return "keeping a copy was cancelled";
  if (job.kept.changed) return "it changed since it was asked about";
  if (out.removeFailure) return *out.removeFailure;
  if (out.partlyLeft) return *out.partlyLeft;
  if (out.cancelledBefore || out.cancelledDuring) return "the removal was cancelled";
  if (out.ended) return "the drive was removed or replaced";
  if (job.kept.failure) return "no copy could be kept: " + *job.kept.failure;
  return "the drive was removed or replaced";
}

bool DriveScan::FinishJob(Job& job) {
  if (job.kept.cancelled) {
    s_.dialogs.ShowMessage("", job.shown + ": Keeping a copy was cancelled." +
                                   EscapedText(job.kept.note) + " It was not removed.");
    return false;
  }
  if (job.kept.changed) {
    // Nothing is offered for removal without a copy: what would go is not what was asked about.
    s_.dialogs.ShowMessage(
        "", job.shown + ": " + EscapedText(*job.kept.changed) + " It was left on the drive.");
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

DriveScan::KeepOutcome DriveScan::KeepCopy(platform::WorkProgress& progress,
                                           platform::OpenedRoot& at, const std::string& name,
                                           const std::string& path, bool isFolder, KeptKind kind) {
  KeepOutcome outcome;
  try {
    s_.keeper->Keep(at, root_, name, path, isFolder, kind, &progress);
  } catch (const platform::WorkCancelled& cancelled) {
    outcome.cancelled = true;
    if (!cancelled.Note().empty()) outcome.note = " " + cancelled.Note();
  } catch (const EntryChanged& e) {
    outcome.changed = e.what();
  } catch (const std::exception& e) {
    outcome.failure = e.what();
  }
  return outcome;
}

void DriveScan::ClearAndRemove(platform::WorkProgress& progress, platform::OpenedRoot& at,
                               const std::string& name, bool isFolder, bool kept,
                               RemovalOutcome& out) {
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
  // An entry its copy saw with none of read-only, hidden and system has nothing to clear: a
  // removal that meets one set since clears it then.
  const std::optional<std::uint32_t> seen =
      kept ? s_.keeper->LastKeptAttributes() : std::optional<std::uint32_t>();
  try {
    if (!seen || (*seen & kClearedBeforeRemoval) != 0) at.SetAttributes(name, 0);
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
  } catch (const PartlyLeft& e) {
    out.partlyLeft = e.what();
  } catch (const std::exception& e) {
    out.removeFailure = e.what();
  }
  if (kept) settle([&] { s_.keeper->RemovalFailed(at, name); });
  if (!at.SameVolume()) out.ended = true;
}

bool DriveScan::Told(const RemovalOutcome& out, RemovalSteps steps, const std::string& shown,
                     Copy copy) {
  if (out.clearFailure) steps_.Report(steps.clear, *out.clearFailure);
  if (out.removeFailure) steps_.Report(steps.remove, *out.removeFailure);
  if (out.partlyLeft) s_.dialogs.ShowMessage("", shown + ": " + EscapedText(*out.partlyLeft));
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

// An exception that leaves the work is reported under the given step and goes no further, so
// callers must judge the result by what the work recorded, not by this call returning.
void DriveScan::RunWork(const std::string& what, const std::string& shown, int step,
                        const std::function<void(platform::WorkProgress&)>& work) {
  try {
    platform::RunLongWork(s_.work, what, shown, work);
  } catch (const std::exception& e) {
    steps_.Report(step, e.what());
  }
}

DriveScan::Copy DriveScan::AfterKeepFailed(const std::string& title, const std::string& shown,
                                           std::string reason) {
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
    return s_.dialogs.AskForGood(title, "No copy of " + shown + " can be kept (" + reason +
                                            "). Remove it anyway, for good?");
  });
  if (answer != Answer::kYes) {
    if (lost_ || !asked) TellLost();
    return Copy::kNone;
  }
  return lost_ ? Copy::kLost : Copy::kNotAsked;
}

}  // namespace dw::scan
