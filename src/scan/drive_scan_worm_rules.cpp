/*
 * Gathers signs of worms on the opened drive, then asks the user about each finding and acts on
 * the answers. LookForWorms fills survey_ with shortcuts and callbacks that read the drive through
 * opened_, and FindWormEvidence turns it into evidence_. WormFindings later walks that evidence
 * twice, first for removals, then for entries to be shown again, so the search has to run before
 * it. Most callbacks answer a platform error with "nothing found", while the ended_ and lost_
 * flags stop the questions once the scan is over or the drive is gone.
 */
#include "scan/drive_scan_run.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/attributes.h"
#include "platform/platform_error.h"
#include "scan/readers/script_text.h"
#include "scan/readers/shortcut_reader.h"
#include "scan/texts/worm_questions.h"

namespace dw::scan {

void DriveScan::LookForWorms() {
  steps_.Run(182, [&] {
    for (RootEntry& entry : survey_.entries) {
      if (entry.isFolder || !IsShortcutName(entry.name)) continue;
      // Caught for each entry, so one unreadable shortcut is recorded with its problem and the
      // others are still read; left to Run, the failure would end the whole step before the
      // search.
      try {
        entry.shortcut = ReadRootShortcut(entry.name);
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
        // Walks down one folder per part, collecting names as the drive stores them. For {"A",
        // "b", "c.vbs"} it looks up "b" in A and opens it, then looks up "c.vbs" there. Only the
        // last part is checked to be a plain file; a folder or link there gives no answer.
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
    survey_.fileSize = [&](const std::string& name) -> std::optional<std::uint64_t> {
      try {
        const platform::EntryFacts facts = opened_->Facts(name);
        // A negative size must be refused before the cast: -1 would turn into
        // 18446744073709551615.
        if (facts.isFolder || facts.isLink || facts.size < 0) return std::nullopt;
        return static_cast<std::uint64_t>(facts.size);
      } catch (const platform::PlatformError&) {
        return std::nullopt;
      }
    };
    // Digest dereferences s_.digest without a check, so the callback is set only when there is a
    // hasher.
    if (s_.digest != nullptr) {
      survey_.digest = [&](const std::string& name) { return Digest(name); };
    }
    // Comes last because the search takes the finished survey. If anything before it or the search
    // itself throws, Run reports step 182 and evidence_ keeps its earlier value.
    evidence_ = FindWormEvidence(survey_);
  });
}

// Lists the files below a folder with the start of each one's contents. The answer is all or
// nothing: too many files, an item that is neither file nor folder, or a platform error gives
// nullopt rather than a partial list.
std::optional<std::vector<InsideFile>> DriveScan::FolderFiles(const std::string& name,
                                                              std::size_t most) {
  struct TooMany {};
  class Collect : public platform::TreeVisitor {
   public:
    explicit Collect(std::size_t most) : most_(most) {}
    void Visit(const platform::TreeItem& item, platform::ContentReader* content) override {
      if (item.kind == platform::TreeItem::Kind::kFolder) return;
      // Tested before the file is added, so exactly `most` files are accepted and the next one
      // ends the walk by exception.
      if (item.kind != platform::TreeItem::Kind::kFile || files.size() == most_) throw TooMany();
      InsideFile& file = files.emplace_back();
      std::string_view path = item.relativePath;
      // Splits the relative path at its slashes: "a/b.vbs" gives "a", then "b.vbs", and the last
      // part empties the view, which ends the loop.
      while (!path.empty()) {
        const auto slash = path.find('/');
        file.parts.emplace_back(path.substr(0, slash));
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
      }
      file.head.resize(kScriptHeadBytes);
      std::size_t got = 0;
      // A read may return fewer bytes than asked for, so it repeats until the head is full or a
      // read gives 0; the resize below then cuts off the unused tail.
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
  // The list is a member of the local visitor, so without the explicit move it would be copied.
  return std::move(collect.files);
}

Shortcut DriveScan::ReadRootShortcut(const std::string& name) {
  class Read : public platform::TreeVisitor {
   public:
    void Visit(const platform::TreeItem& item, platform::ContentReader* content) override {
      if (item.kind == platform::TreeItem::Kind::kFile && content != nullptr) {
        shortcut = ReadShortcut(*content);
      } else if (item.relativePath.empty()) {
        shortcut.problem = "it is not a file";
      }
    }
    Shortcut shortcut;
  } read;
  // Failures are not caught here; LookForWorms turns them into the shortcut's problem text.
  opened_->Walk(name, read);
  return std::move(read.shortcut);
}

std::optional<std::string> DriveScan::Digest(const std::string& name) {
  class Hash : public platform::TreeVisitor {
   public:
    explicit Hash(platform::Sha256& sha) : sha_(sha) {}
    void Visit(const platform::TreeItem& item, platform::ContentReader* content) override {
      if (item.kind != platform::TreeItem::Kind::kFile || content == nullptr) return;
      char buffer[64 * 1024];
      // The hasher is shared between calls, so it is reset before each file, also clearing what a
      // read that failed midway left in it.
      sha_.Reset();
      for (std::size_t n; (n = content->Read(buffer, sizeof buffer)) != 0;) sha_.Update(buffer, n);
      const platform::Sha256::Digest digest = sha_.Finish();
      // The result holds the raw digest bytes, not hex text, so it can contain zero bytes.
      result.emplace(reinterpret_cast<const char*>(digest.data()), digest.size());
    }
    std::optional<std::string> result;

   private:
    platform::Sha256& sha_;
  } hash(*s_.digest);
  try {
    opened_->Walk(name, hash);
  } catch (const platform::PlatformError&) {
    return std::nullopt;  // unread: no copy of anything
  }
  return hash.result;
}

bool DriveScan::Asked(const Finding& finding) const {
  return asked_.count(FindingPath(finding)) != 0;
}

void DriveScan::WormFindings() {
  WormRemovals();
  if (!ended_) Reveals();
}

void DriveScan::WormRemovals() {
  for (const Finding& finding : evidence_.Findings()) {
    if (!IsRemoval(finding.kind) || Asked(finding)) continue;
    // Checked anew before each question, since the scan can end or the drive vanish while an
    // earlier one is handled.
    if (ended_ || !DrivePresent()) return;
    const WormQuestion question = QuestionFor(finding);
    if (!Confirmed(184, question.title, question.text, RuleOf(finding.kind), finding.name,
                   finding.isFolder, true, &finding)) {
      continue;
    }
    // Or-ing keeps a success from an earlier finding when a later removal fails.
    removed_ |= KeepClearAndRemove(question.title, {186, 188}, finding.name, finding.isFolder,
                                   finding.below);
  }
}

void DriveScan::Reveals() {
  for (const Finding& finding : evidence_.Findings()) {
    if (IsRemoval(finding.kind) || Asked(finding)) continue;
    if (ended_ || !DrivePresent()) return;
    const WormQuestion question = QuestionFor(finding);
    if (!Confirmed(190, question.title, question.text, RuleOf(finding.kind), finding.name,
                   finding.isFolder, false, &finding)) {
      continue;
    }
    // The drive may have gone while the question was open, so this is checked after the answer and
    // before anything is changed.
    if (lost_) {
      TellLeft(finding.name, {}, "the drive was removed or replaced");
      return TellLost();
    }
    std::optional<std::string> revealFailure, renameFailure;
    const bool shown = steps_.Run(192, [&] {
      try {
        const std::uint32_t now = opened_->GetAttributes(finding.name);
        // Clears just these two bits and writes the others back as read, so a read-only entry
        // stays read-only.
        opened_->SetAttributes(finding.name,
                               now & ~(platform::attr::kHidden | platform::attr::kSystem));
      } catch (const std::exception& e) {
        revealFailure = e.what();
        // The text is kept for TellShown, and rethrowing lets Run see the failure, report it and
        // return false.
        throw;
      }
    });
    if (!shown) {
      TellShown(finding, revealFailure, {});
      NoticedLoss();
      continue;
    }
    ++revealed_;
    // Reached only once the entry is visible. A failed rename does not undo that: the entry still
    // counts in revealed_, and TellShown gets the reason.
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
    if (!finding.newName.empty() && !renameFailure) renamedTo_.push_back(finding.newName);
    TellShown(finding, {}, renameFailure);
  }
}

}  // namespace dw::scan
