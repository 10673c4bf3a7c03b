/*
 * Finds the worm on the computer, plans the review of what was found and cleans what the user
 * ticked. CheckThisComputer yields a picture and findings that refer into it by index;
 * PlanComputerReview turns the findings into rows and keeps pointers to them in the same layout;
 * Ticked maps the answer back to findings, and CleanComputer acts on them. The picture and
 * findings must therefore stay alive and unchanged until the outcome text is made.
 */
#include "computer/computer_check.h"

#include <algorithm>
#include <set>

#include "platform/platform_error.h"
#include "scan/texts/escaped_text.h"

namespace dw::computer {

namespace {

// Files larger than this are not kept, and so not deleted: no worm's script or program is.
constexpr std::size_t kMaxKeptFileBytes = 256u * 1024 * 1024;

std::string Heading(const char* group, std::size_t rows) {
  return std::string(group) + " (" + std::to_string(rows) + ")";
}

// Keeps a copy first, then removes, and returns the copy's id. When the removal throws, the copy
// is forgotten and the error passed on, so a failed removal leaves nothing in Kept Items for an
// entry still in place.
std::string RemoveEntry(platform::ComputerSystem& system, ComputerKept& kept,
                        const StartupEntry& entry, const std::string& shown) {
  switch (entry.place) {
    case EntryPlace::kRunKey: {
      // What is kept is what goes: a value changed since the check is left.
      const std::optional<platform::StartupValue> now =
          system.Value(entry.value->root, entry.value->key, entry.value->name);
      if (!now || now->type != entry.value->type || now->data != entry.value->data) {
        throw platform::PlatformError("The value " + entry.value->name +
                                      " changed since the check.");
      }
      const std::string id = kept.KeepValue(*now, "", shown);
      try {
        system.DeleteValue(*entry.value);
      } catch (const platform::PlatformError&) {
        kept.Forget(id);
        throw;
      }
      return id;
    }
    case EntryPlace::kWinlogon: {
      // Another addition may have gone from the value meanwhile: the value as it is now.
      const std::optional<platform::StartupValue> now =
          system.Value(entry.value->root, entry.value->key, entry.value->name);
      if (!now) throw platform::PlatformError("The value " + entry.value->name + " is gone.");
      platform::StartupValue changed = *now;
      changed.data = WithoutPart(now->data, entry.part);
      // No difference means the part is no longer there, so nothing is kept and nothing written.
      if (changed.data == now->data) {
        throw platform::PlatformError("The value " + entry.value->name + " no longer holds " +
                                      entry.part + ".");
      }
      const std::string id = kept.KeepValue(*now, entry.part, shown);
      try {
        system.SetValue(changed);
      } catch (const platform::PlatformError&) {
        kept.Forget(id);
        throw;
      }
      return id;
    }
    // Both places are files, so they share the code below the switch, which uses entry.file and
    // not entry.value.
    case EntryPlace::kStartupFolder:
    case EntryPlace::kTask:
      break;
  }
  // Without the bytes there is no copy, and the throw comes before RemoveFile, so the file stays.
  const std::optional<std::string> bytes = system.ReadFile(entry.file, kMaxKeptFileBytes);
  if (!bytes) throw platform::PlatformError(entry.file + " cannot be read, so no copy is kept.");
  const std::string id = kept.KeepFile(entry.file, *bytes, scan::KeptKind::kStartupEntry);
  try {
    system.RemoveFile(entry.file);
  } catch (const platform::PlatformError&) {
    kept.Forget(id);
    throw;
  }
  return id;
}

std::string DeleteWormFile(platform::ComputerSystem& system, ComputerKept& kept,
                           const ComputerFinding& finding) {
  const std::optional<std::string> bytes = system.ReadFile(finding.file, kMaxKeptFileBytes);
  if (!bytes) throw platform::PlatformError(finding.file + " cannot be read, so no copy is kept.");
  const std::string id = kept.KeepFile(
      finding.file, *bytes,
      finding.ranAsProgram ? scan::KeptKind::kComputerProgram : scan::KeptKind::kComputerFile);
  try {
    system.RemoveFile(finding.file);
  } catch (const platform::PlatformError&) {
    kept.Forget(id);
    throw;
  }
  return id;
}

}  // namespace

CheckResult CheckThisComputer(platform::ComputerSystem& system, const RemovedPayloads& payloads) {
  CheckResult result;
  result.picture = ReadPicture(system);
  std::vector<std::string> extra;
  // With no payload hashes the writable folders are not listed at all, and extra stays empty.
  if (!payloads.empty()) {
    for (const auto& [name, folder] : result.picture.folders.writable) {
      std::optional<std::vector<std::string>> files = system.Files(folder, false);
      if (!files) continue;  // the user's own places: listed unless something is amiss
      for (std::string& file : *files) extra.push_back(std::move(file));
    }
  }
  // Hashing and the delete test go in as callbacks, so FindWorm decides which files are hashed.
  result.findings = FindWorm(
      result.picture, payloads, [&](const std::string& path) { return system.Sha256Of(path); },
      extra, [&](const std::string& path) { return system.MayDelete(path); });
  return result;
}

// Counts the finished steps by kind and adds a line for each one left. Two entries, no program and
// one file done give "Removed 2 start-up entries, ended 0 programs, deleted 1 file". A file that
// was gone already is marked done and counts as deleted.
std::string CleanOutcomeText(const std::vector<CleanStep>& steps,
                             const std::vector<const ComputerFinding*>& adminOnly) {
  std::size_t entries = 0, programs = 0, files = 0;
  std::string failures;
  for (const CleanStep& step : steps) {
    if (!step.done) {
      failures += "Left " + scan::EscapedText(step.finding->shown) + ": " + step.reason + "\n";
      continue;
    }
    switch (step.finding->kind) {
      case FindingKind::kEntry:
        ++entries;
        break;
      case FindingKind::kProgram:
        ++programs;
        break;
      case FindingKind::kFile:
        ++files;
        break;
    }
  }
  std::string text = "Removed " + std::to_string(entries) + " start-up " +
                     (entries == 1 ? "entry" : "entries") + ", ended " + std::to_string(programs) +
                     " " + (programs == 1 ? "program" : "programs") + ", deleted " +
                     std::to_string(files) + " " + (files == 1 ? "file" : "files") +
                     ". A copy of each entry and file is kept in Kept Items.\n";
  text += failures;
  text += AdminOnlyNote(adminOnly);
  return text;
}

// review.rows[g][r] is the finding behind request.groups[g].rows[r], which is how Ticked finds its
// way back. The pointers go into the caller's vector, which must outlive the review and not be
// resized.
ComputerReview PlanComputerReview(const std::vector<ComputerFinding>& findings) {
  ComputerReview review;
  review.request.title = kCheckTitle;
  review.request.keepsCopies = true;
  review.request.intro =
      "These start-up entries, programs and files are the worm's on this computer; each row "
      "shows why. Clean removes the ticked start-up entries first, then ends the ticked "
      "programs and deletes the ticked files. A copy of every entry and file is kept in Kept "
      "Items, from where it can be put back.";
  const struct {
    FindingKind kind;
    const char* heading;
  } kGroups[] = {{FindingKind::kEntry, kEntriesGroup},
                 {FindingKind::kProgram, kProgramsGroup},
                 {FindingKind::kFile, kFilesGroup}};
  for (const auto& group : kGroups) {
    platform::ReviewGroup rows;
    std::vector<const ComputerFinding*> of;
    for (const ComputerFinding& finding : findings) {
      if (finding.kind != group.kind) continue;
      if (finding.adminOnly) {
        review.adminOnly.push_back(&finding);
        continue;
      }
      rows.rows.push_back({scan::EscapedText(finding.shown), "", "", finding.details});
      of.push_back(&finding);
    }
    // An empty group is left out of both lists, so their indexes stay in step. With one entry, no
    // program and two files, group 0 is the entries with (1) in its heading and group 1 the files
    // with (2).
    if (rows.rows.empty()) continue;
    rows.heading = Heading(group.heading, rows.rows.size());
    rows.action = platform::ReviewAction::kDelete;
    review.request.groups.push_back(std::move(rows));
    review.rows.push_back(std::move(of));
  }
  return review;
}

// Empty when there is nothing to tell, so callers can append it without a test.
std::string AdminOnlyNote(const std::vector<const ComputerFinding*>& adminOnly) {
  if (adminOnly.empty()) return {};
  std::string note =
      "Only an administrator may change these, so they are left; running as administrator can "
      "remove them:\n";
  for (const ComputerFinding* finding : adminOnly) {
    note += "  " + scan::EscapedText(finding->shown) + "\n";
  }
  return note;
}

std::string UnreadNote(const std::vector<std::string>& unread) {
  if (unread.empty()) return {};
  std::string note =
      "Not checked, as only an administrator may read them; running as administrator checks "
      "them too:\n";
  for (const std::string& place : unread) note += "  " + scan::EscapedText(place) + "\n";
  return note;
}

// The answer may be shorter than the plan: a missing group or row counts as not ticked. Groups of
// 2 and 1 rows answered by {{true}} give just the first row of the first group.
std::vector<const ComputerFinding*> Ticked(const ComputerReview& review,
                                           const std::vector<std::vector<bool>>& ticked) {
  std::vector<const ComputerFinding*> chosen;
  for (std::size_t g = 0; g < review.rows.size() && g < ticked.size(); ++g) {
    for (std::size_t r = 0; r < review.rows[g].size() && r < ticked[g].size(); ++r) {
      if (ticked[g][r]) chosen.push_back(review.rows[g][r]);
    }
  }
  return chosen;
}

// Makes one step for each chosen finding, done or not: a PlatformError becomes the step's reason
// and the next finding is still tried. The picture must be the one the findings were made from, as
// their index is looked up in it.
std::vector<CleanStep> CleanComputer(platform::ComputerSystem& system, ComputerKept& kept,
                                     const ComputerPicture& picture,
                                     const std::vector<const ComputerFinding*>& chosen,
                                     const std::function<void(const CleanStep&)>& onStep) {
  std::vector<CleanStep> steps;
  const auto record = [&](CleanStep step) {
    if (onStep) onStep(step);
    steps.push_back(std::move(step));
  };
  std::set<std::string> stillStarted;  // files a chosen entry that stayed still starts
  // Entries go first, so stillStarted is complete before any program is looked at; programs go
  // before files because Windows does not delete the file of a running program. Within a kind the
  // order of chosen is kept.
  for (const FindingKind kind : {FindingKind::kEntry, FindingKind::kProgram, FindingKind::kFile}) {
    for (const ComputerFinding* finding : chosen) {
      if (finding->kind != kind) continue;
      CleanStep step{finding, false, {}, {}};
      try {
        if (kind == FindingKind::kEntry) {
          const StartupEntry& entry = picture.entries.at(finding->index);
          step.keptId = RemoveEntry(system, kept, entry, finding->shown);
        } else if (kind == FindingKind::kProgram) {
          // One shared path is enough. If the entry that starts a.exe stayed, a program whose
          // files are a.exe and b.dll is left running.
          const bool held =
              std::any_of(finding->files.begin(), finding->files.end(),
                          [&](const std::string& f) { return stillStarted.count(f); });
          if (held) {
            step.reason = "its start-up entry could not be removed, so it is left running";
            record(std::move(step));
            continue;
          }
          system.EndProgram(picture.processes.at(finding->index).running);
        } else if (!system.Exists(finding->file)) {
          // A missing file is what was wanted, so this counts as done; keptId stays empty as no
          // copy was made.
          step.done = true;
          step.reason = "it was gone already";
          record(std::move(step));
          continue;
        } else {
          step.keptId = DeleteWormFile(system, kept, *finding);
        }
        step.done = true;
      } catch (const platform::PlatformError& e) {
        step.reason = e.what();
        if (kind == FindingKind::kEntry) {
          stillStarted.insert(finding->files.begin(), finding->files.end());
        }
      }
      record(std::move(step));
    }
  }
  return steps;
}

}  // namespace dw::computer
