#include "scan/drive_scan.h"

#include <optional>
#include <vector>

#include "platform/platform_error.h"
#include "scan/date_text.h"
#include "scan/failure_report.h"
#include "scan/file_queries.h"
#include "scan/paths.h"
#include "scan/scan_history.h"
#include "scan/threat_details.h"
#include "scan/threat_rules.h"

namespace dw::scan {

namespace {

using platform::Answer;
using platform::FolderEntry;

class DriveScan {
 public:
  DriveScan(const ScanServices& services, platform::CaptionControl& caption,
            platform::HistoryListControl& history, const std::string& root)
      : s_(services),
        caption_(caption),
        history_(history),
        root_(root),
        folder_(RootFolder(root)),
        steps_(services.dialogs, "StartScanning") {}

  void Run() {
    removed_ = false;                                          // 100
    if (TrimBlanks(root_).empty() || !DrivePresent()) return;  // 102
    // 104, 106: the root folder is opened lazily by the listings of each pass.
    FolderPass();
    for (const NamedThreat& threat : kNamedThreats) NamedFilePass(threat);
    if (DrivePresent()) FilePass();  // 170
    Summarize();
  }

 private:
  bool DrivePresent() { return IsFolder(s_.fs, root_); }

  bool Confirmed(int step, const std::string& title, const std::string& question,
                 const std::string& path, bool isFolder) {
    Answer answer = Answer::kNo;
    steps_.Run(step, [&] {
      answer = s_.dialogs.Ask(title, question, DescribeThreat(s_.fs, path, isFolder));
    });
    return answer == Answer::kYes;
  }

  // Clears the entry's attributes, then removes it; true when the entry is gone. A failed clear
  // is reported but does not stop the removal, which the file system may still allow.
  template <class Remove>
  bool ClearAndRemove(int clearStep, int removeStep, const std::string& path, Remove remove) {
    steps_.Run(clearStep, [&] { s_.fs.SetAttributes(path, 0); });
    return steps_.Run(removeStep, [&] { remove(path); });
  }

  void FolderPass() {
    std::vector<FolderEntry> folders;
    if (!steps_.Run(108, [&] { folders = s_.fs.ListSubfolders(folder_); })) return;
    for (const FolderEntry& entry : folders) {
      const bool recycler = entry.name == kRecyclerFolder;
      if (!recycler && entry.name != kSystemFolder) continue;
      // The drive's presence is asked before anything would be done with an entry; for the
      // others there is nothing a vanished drive could change. A large root stays quick.
      if (!DrivePresent()) return;  // 110
      const std::string path = folder_ + entry.name;
      const auto removeTree = [&](const std::string& p) { s_.fs.RemoveFolderTree(p); };
      if (recycler) {  // 112
        if (Confirmed(114, kFolderTitle, HighRiskQuestion("Folder <Recycler>"), path, true)) {
          removed_ |= ClearAndRemove(116, 118, path, removeTree);
        }
      } else if (entry.name == kSystemFolder) {  // 120
        if (Confirmed(122, kFolderTitle, HighRiskQuestion("Folder <System>"), path, true)) {
          removed_ |= ClearAndRemove(124, 126, path, removeTree);
        }
      }
    }
  }

  void NamedFilePass(const NamedThreat& threat) {
    const int n = threat.firstStep;
    std::optional<std::string> stored;
    if (!steps_.Test(n, [&] {
          stored = s_.fs.FindFile(folder_, threat.fileName);
          return stored.has_value();
        })) {
      return;
    }
    const std::string path = folder_ + *stored;
    if (!Confirmed(n + 2, kFolderTitle, HighRiskQuestion(threat.promptHead), path, false)) return;
    steps_.Run(n + 4, [&] { s_.fs.GetAttributes(path); });
    removed_ |=
        ClearAndRemove(n + 6, n + 8, path, [&](const std::string& p) { s_.fs.RemoveFile(p); });
  }

  void FilePass() {
    std::vector<FolderEntry> files;
    if (!steps_.Run(172, [&] { files = s_.fs.ListFiles(folder_); })) return;
    for (const FolderEntry& entry : files) {
      // As in the folder pass, presence matters only for an entry that leads to a question or
      // a report: the attributes were read with the listing.
      const bool plain = entry.attributes && !IsSuspiciousAttributeValue(*entry.attributes);
      // Attributes the drive cannot give at all (empty, no error) are no reason to offer a file.
      const bool unknown = !entry.attributes && entry.attributeError.empty();
      if (plain || unknown) continue;
      if (!DrivePresent()) return;                 // 174
      const bool suspect = steps_.Test(178, [&] {  // 176, 178, 180
        if (!entry.attributes) throw platform::PlatformError(entry.attributeError);
        return IsSuspiciousAttributeValue(*entry.attributes);
      });
      if (!suspect) continue;  // 226
      const std::string path = folder_ + entry.name;
      if (!Confirmed(228, kMaliciousFileTitle, MaliciousFileQuestion(path), path, false)) continue;
      // 234: only a removal that really happened counts.
      removed_ |=
          ClearAndRemove(230, 232, path, [&](const std::string& p) { s_.fs.RemoveFile(p); });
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
    removed_ = false;  // 252; 254: nothing is held open between calls.
  }

  const ScanServices& s_;
  platform::CaptionControl& caption_;
  platform::HistoryListControl& history_;
  const std::string root_;
  const std::string folder_;
  StepRunner steps_;
  bool removed_ = false;
};

}  // namespace

void StartScanning(const ScanServices& services, platform::CaptionControl& caption,
                   platform::HistoryListControl& history, const std::string& root) {
  DriveScan(services, caption, history, root).Run();
}

}  // namespace dw::scan
