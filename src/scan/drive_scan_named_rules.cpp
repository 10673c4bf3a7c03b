#include "scan/drive_scan_run.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "scan/readers/script_text.h"
#include "scan/rules/older_rule_ticks.h"
#include "scan/texts/escaped_text.h"

namespace dw::scan {

bool DriveScan::OlderRule(int step, const std::string& title, const std::string& question,
                          const char* rule, const std::string& name, bool isFolder,
                          RemovalSteps removal) {
  if (!gathering_) return Confirmed(step, title, question, rule, name, isFolder);
  if (!olderNames_.insert(name).second) return false;
  OlderOffer& offer = older_.emplace_back();
  olderOf_.emplace(&offer.finding, &offer);
  offer.finding.kind = FindingKind::kWormPayload;  // a removal, whichever rule found it
  offer.finding.name = name;
  offer.finding.isFolder = isFolder;
  offer.title = title;
  offer.question = question;
  offer.rule = rule;
  offer.steps = removal;
  // The rule went by a name or by attributes; the content tells whether it is a worm's.
  OlderRuleTick tick;
  if (isFolder) {
    tick = TickForFolder(FolderFiles(name, kMostFilesTicked));
  } else {
    try {
      tick = TickForFile(opened_->ReadHead(name, kScriptHeadBytes), name);
    } catch (const std::exception& e) {
      tick = {false, "Not ticked: its content cannot be read (" + EscapedText(e.what()) + ").\n"};
    }
  }
  // The second key, as for the worm rules' deletions: what the owner or the system made stays
  // unticked, whatever its content.
  if (tick.ticked) {
    if (!guard_) {
      guard_.emplace(
          survey_,
          [this](const std::vector<std::string>& parts) {
            try {
              return survey_.readHead ? survey_.readHead(parts, kScriptHeadBytes) : std::string();
            } catch (const std::exception&) {
              return std::string();  // unread: of no known kind
            }
          },
          [this](const std::string& folder) { return FolderFiles(folder, kMostFilesTicked); });
    }
    if (const std::optional<std::string> veto = guard_->Veto(name, {}, isFolder)) {
      tick = {false, "Not ticked: " + *veto + ".\n"};
    }
  }
  offer.ticked = tick.ticked;
  offer.reason = std::move(tick.reason);
  return false;
}

const DriveScan::OlderOffer* DriveScan::OlderOf(const Finding& finding) const {
  const auto found = olderOf_.find(&finding);
  return found != olderOf_.end() ? found->second : nullptr;
}

void DriveScan::FolderPass() {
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
      if (OlderRule(114, kFolderTitle, HighRiskQuestion("Folder <Recycler>"), "recycler-folder",
                    entry.name, true, {116, 118})) {
        removed_ |= KeepClearAndRemove(kFolderTitle, {116, 118}, entry.name, true);
      }
    } else {  // 120
      if (OlderRule(122, kFolderTitle, HighRiskQuestion("Folder <System>"), "system-folder",
                    entry.name, true, {124, 126})) {
        removed_ |= KeepClearAndRemove(kFolderTitle, {124, 126}, entry.name, true);
      }
    }
  }
}

void DriveScan::NamedFilePass(const NamedThreat& threat) {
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
    if (!OlderRule(n + 2, kFolderTitle, HighRiskQuestion(threat.promptHead), threat.rule, name,
                   false, {n + 6, n + 8})) {
      continue;
    }
    if (!lost_) steps_.Run(n + 4, [&] { opened_->GetAttributes(name); });
    gone_[i] = KeepClearAndRemove(kFolderTitle, {n + 6, n + 8}, name, false);
    removed_ |= gone_[i];
  }
}

void DriveScan::FilePass() {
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
    // Reported once: asked one by one after the review, the pass passes over it.
    if (gathering_ && error != attributeErrors_.end()) attributeErrors_.erase(error);
    if (!suspect) continue;  // 226
    // A worm's victim, or a document rather than a program, is made visible later instead.
    if (evidence_.RevealInsteadOfDelete(entry.name)) continue;
    const std::string shown = EscapedText(PathForPeople(entry.name));
    if (!OlderRule(228, kMaliciousFileTitle, MaliciousFileQuestion(shown), "malicious-file",
                   entry.name, false, {230, 232})) {
      continue;
    }
    // 234: only a removal that really happened counts.
    removed_ |= KeepClearAndRemove(kMaliciousFileTitle, {230, 232}, entry.name, false);
  }
}

}  // namespace dw::scan
