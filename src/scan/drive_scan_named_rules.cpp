#include "scan/drive_scan_run.h"

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "scan/escaped_text.h"

namespace dw::scan {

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
    if (!Confirmed(n + 2, kFolderTitle, HighRiskQuestion(threat.promptHead), threat.rule, name,
                   false)) {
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

}  // namespace dw::scan
