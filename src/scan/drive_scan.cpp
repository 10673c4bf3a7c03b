#include "scan/drive_scan_run.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_error.h"
#include "scan/file_queries.h"
#include "scan/paths.h"
#include "scan/scan_history.h"
#include "scan/texts/escaped_text.h"

namespace dw::scan {

using platform::Answer;

DriveScan::DriveScan(const ScanServices& services, platform::CaptionControl& caption,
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

ScanOutcome DriveScan::Run() {
  removed_ = false;                                                   // 100
  if (TrimBlanks(root_).empty() || !DrivePresent()) return outcome_;  // 102
  // 104, 106: one hold on the root serves every pass; each entry is reached through it by its
  // own name, and the drive cannot be swapped under it unnoticed. 108: one listing of the
  // root serves every pass; without it there is nothing to look at.
  if (steps_.Run(104, [&] { opened_ = s_.fs.OpenRoot(root_); }) && Survey()) {
    outcome_.rootRead = true;
    // The root as it was found decides what today's worms did, before anything is changed.
    LookForWorms();
    // Where a review is offered every rule's findings go into it; one by one, and without a
    // review, each older rule asks in turn and then the worm rules do.
    if (s_.review == nullptr || !ReviewEverything()) {
      FolderPass();
      for (const NamedThreat& threat : kNamedThreats) {
        if (!ended_) NamedFilePass(threat);
      }
      if (!ended_ && DrivePresent()) FilePass();  // 170
      if (!ended_) WormFindings();
    }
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
    note = std::to_string(revealed_) +
           (revealed_ == 1 ? " hidden item is visible again." : " hidden items are visible again.");
  }
  if (!renamedTo_.empty()) {
    note += renamedTo_.size() == 1 ? " The folder whose name showed as blank is now named "
                                   : " The folders whose names showed as blank are now named ";
    for (std::size_t i = 0; i < renamedTo_.size(); ++i) {
      note += (i == 0                       ? "\""
               : i + 1 == renamedTo_.size() ? " and \""
                                            : ", \"") +
              EscapedText(renamedTo_[i]) + "\"";
    }
    note += ".";
  }
  if (keptCopies_ > 0 && s_.keptCopiesNote) {
    note += (note.empty() ? "" : " ") + s_.keptCopiesNote(keptCopies_);
  }
  if (!note.empty()) s_.dialogs.ShowMessage("", note);
  return outcome_;
}

bool DriveScan::DrivePresent() {
  if (opened_ == nullptr) return IsFolder(s_.fs, root_);
  return !NoticedLoss();
}

bool DriveScan::NoticedLoss() {
  if (opened_ == nullptr) return false;
  if (!told_ && !lost_ && IsFolder(s_.fs, root_) && opened_->SameVolume()) return false;
  TellLost();
  return true;
}

void DriveScan::TellLost() {
  ended_ = true;
  outcome_.interrupted = true;
  if (told_) return;
  told_ = true;
  s_.dialogs.ShowMessage("", EscapedText(rootShown_) +
                                 " was removed or replaced during the scan; nothing more was "
                                 "done on it.");
}

bool DriveScan::Survey() {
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

void DriveScan::TakeBack() {
  try {
    opened_->Retake();
  } catch (const platform::PlatformError&) {
    lost_ = true;  // told with the removal a Yes asked for, as for any replaced drive
  }
}

bool DriveScan::Confirmed(int step, const std::string& title, const std::string& question,
                          const char* rule, const std::string& name, bool isFolder, bool removal,
                          const Finding* finding) {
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

void DriveScan::Summarize() {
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

ScanOutcome StartScanning(const ScanServices& services, platform::CaptionControl& caption,
                          platform::HistoryListControl& history, const std::string& root) {
  return DriveScan(services, caption, history, root).Run();
}

}  // namespace dw::scan
