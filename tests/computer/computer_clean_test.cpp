/*
 * Cleans a worm off a computer held in memory, while the kept copies go through the Linux file and
 * hash backends into a scratch folder. The fixture plants the worm, Check reads a picture of the
 * machine and turns it into findings, and CleanAll acts on findings with that stored picture.
 * Check therefore has to run before CleanAll, and a test that needs something changed since the
 * check edits the computer between the two. AllKeptItems then lists and restores the copies beside
 * a drive store's. The last test reads payload hashes back from manifests it writes itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "computer/all_kept_items.h"
#include "computer/computer_check.h"
#include "computer/computer_kept.h"
#include "computer/removed_payloads.h"
#include "fakes/scripted_kept_items.h"
#include "keep/kept_store.h"
#include "keep/manifest.h"
#include "keep/store_layout.h"
#include "memory_computer.h"
#include "platform/drive_places.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scratch_folder.h"
#include "platform/registry.h"

namespace dw::computer {
namespace {

using platform::reg::kHkeyCurrentUser;
using testing::MemoryComputer;
using testing::Sha256Hex;

constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kWinlogon = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr const char* kScript = "C:\\Users\\ann\\AppData\\Roaming\\sys\\loop.vbs";
constexpr const char* kScriptBytes = "Do : WScript.Sleep 1000 : Loop";
constexpr const char* kWorm = "C:\\Users\\ann\\AppData\\Roaming\\winupdate.exe";
// The hash of these bytes is the one Check hands to FindWorm. The script's hash is not handed
// over, so the script has to be found by other means.
constexpr const char* kPayload = "MZ worm program bytes";

// Knows no drive at all, which is enough for a KeptStore that holds no drive's items in these
// tests.
class NoPlaces : public platform::DrivePlaces {
 public:
  std::optional<platform::DrivePlace> Find(const std::string&) override { return std::nullopt; }
};

class ComputerCleanTest : public ::testing::Test {
 protected:
  // Seven findings come of this: the Run value Updater, the Winlogon Shell value, the task, two
  // programs and two files. OwnerSync and the explorer.exe part of Shell belong to the owner and
  // must survive a clean.
  void SetUp() override {
    computer.PutFile(kScript, kScriptBytes);
    computer.PutFile(kWorm, kPayload);
    computer.PutValue(kHkeyCurrentUser, kRun, "Updater", std::string("wscript //B ") + kScript);
    computer.PutValue(kHkeyCurrentUser, kRun, "OwnerSync", "\"C:\\Program Files\\Sync\\s.exe\"");
    computer.PutValue(kHkeyCurrentUser, kWinlogon, "Shell",
                      std::string("explorer.exe,wscript ") + kScript);
    computer.PutFile(computer.folders.tasks + "\\Updater",
                     std::string("<Task><Actions><Exec><Command>wscript</Command><Arguments>") +
                         kScript + "</Arguments></Exec></Actions></Task>");
    computer.programs = {
        {10, "C:\\Windows\\System32\\wscript.exe", std::string("wscript //B ") + kScript, true},
        {11, kWorm, kWorm, true}};
  }

  // Each call replaces the stored picture, so findings from an earlier call would be cleaned
  // against the newer one.
  std::vector<ComputerFinding> Check() {
    picture = ReadPicture(computer);
    return FindWorm(
        picture, {Sha256Hex(kPayload)},
        [&](const std::string& path) { return computer.Sha256Of(path); }, {},
        [&](const std::string& path) { return computer.MayDelete(path); });
  }

  // The chosen pointers point into the caller's vector, so it must outlive the call, and also the
  // steps where a test reads step.finding.
  std::vector<CleanStep> CleanAll(const std::vector<ComputerFinding>& findings) {
    std::vector<const ComputerFinding*> chosen;
    for (const ComputerFinding& f : findings) chosen.push_back(&f);
    return CleanComputer(computer, kept, picture, chosen);
  }

  MemoryComputer computer;
  NoPlaces places;
  ComputerPicture picture;
  dw::testing::ScratchFolder scratch;
  platform::linux_backend::LinuxHostFiles files;
  platform::linux_backend::LinuxSha256 sha;
  // Declared after files, sha and scratch because members are initialised in declaration order and
  // this one is built from all three. The clock is fixed, so the copies' times do not depend on
  // the run.
  ComputerKept kept{files, sha, scratch.Path(), [] { return std::int64_t{1700000000}; }};
};

// Entries go first, then the programs end, then the files go; every removal has its copy, the
// list shows them beside the drive's kept items, and restoring puts each back.
TEST_F(ComputerCleanTest, CleansInOrderKeepsCopiesAndRestoresEach) {
  const std::vector<ComputerFinding> findings = Check();
  ASSERT_EQ(findings.size(), 7u);
  const std::vector<CleanStep> steps = CleanAll(findings);
  for (const CleanStep& step : steps) EXPECT_TRUE(step.done) << step.finding->shown << step.reason;
  EXPECT_EQ(computer.log,
            (std::vector<std::string>{
                "delete HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Updater",
                "set HKCU\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Shell",
                "delete C:\\Windows\\System32\\Tasks\\Updater", "end 10", "end 11",
                std::string("delete ") + kScript, std::string("delete ") + kWorm}));
  // The Shell value is cut back and not deleted: "explorer.exe,wscript ...loop.vbs" becomes
  // "explorer.exe", which is why the log says "set" for it and "delete" for the Run value.
  EXPECT_EQ(computer.Value(kHkeyCurrentUser, kWinlogon, "Shell")->data, "explorer.exe");
  EXPECT_TRUE(computer.HasValue(kHkeyCurrentUser, kRun, "OwnerSync"));
  EXPECT_TRUE(Check().empty());

  // This store is opened on the same folder as the computer's copies, so the count below also
  // shows that no copy is listed twice.
  keep::KeptStore drives({files, sha, places, scratch.Path(), {}});
  AllKeptItems all(drives, kept, computer);
  const std::vector<keep::KeptItem> items = all.List();
  // Seven findings give five copies: three start-up entries and two files. The two ended programs
  // have nothing to put back.
  ASSERT_EQ(items.size(), 5u);
  std::vector<std::string> kinds;
  for (const keep::KeptItem& item : items) kinds.push_back(keep::KeptKindText(item.kind));
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "A start-up entry"), 3);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "A program on this computer"), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "A file on this computer"), 1);
  for (const keep::KeptItem& item : items) {
    EXPECT_TRUE(keep::WormRestoreQuestion(item).has_value());
    EXPECT_EQ(all.Restore(item.id, std::nullopt), keep::RestoreOutcome::kRestored)
        << item.drivePath;
  }
  EXPECT_EQ(computer.Value(kHkeyCurrentUser, kRun, "Updater")->data,
            std::string("wscript //B ") + kScript);
  EXPECT_EQ(computer.Value(kHkeyCurrentUser, kWinlogon, "Shell")->data,
            std::string("explorer.exe,wscript ") + kScript);
  EXPECT_EQ(computer.FileBytes(kScript), kScriptBytes);
  EXPECT_EQ(computer.FileBytes(kWorm), kPayload);
  EXPECT_TRUE(computer.HasFile(computer.folders.tasks + "\\Updater"));
  // A restored item stays in the list, marked as restored, until it is forgotten.
  for (const keep::KeptItem& item : all.List()) EXPECT_TRUE(item.restored);
  // Put back twice: the name is taken now.
  EXPECT_EQ(all.Restore(items[0].id, std::nullopt), keep::RestoreOutcome::kNameTaken);
  all.Forget(items[0].id);
  EXPECT_EQ(all.List().size(), 4u);
}

// The drives' store answers for its own entries, beside the computer's: whether the drive is
// there, and what its last restore has to tell.
TEST_F(ComputerCleanTest, TheDrivesStoreAnswersForItsOwnEntries) {
  // The temporary findings last until this whole statement ends, and the returned steps are
  // dropped, so nothing points at them afterwards.
  CleanAll(Check());
  fakes::ScriptedKeptItems drives;
  drives.items = {fakes::ScriptedKeptItems::Item("7", 1, "E:", "E:\\a:b.txt", 1)};
  drives.absent = {"7"};
  drives.note = "a:b.txt was restored as a_b.txt.";
  AllKeptItems all(drives, kept, computer);
  const std::vector<keep::KeptItem> items = all.List();
  ASSERT_GE(items.size(), 2u);
  // Takes no order of the joined list for granted: the drives have a single entry, "7", so if that
  // is at the front, the back must be one of the computer's.
  const keep::KeptItem& computers = items.front().id == "7" ? items.back() : items.front();
  EXPECT_TRUE(all.DriveAbsent(drives.items[0]));
  EXPECT_FALSE(all.DriveAbsent(computers));
  all.Restore("7", std::string("/home/ann"));
  EXPECT_EQ(all.RestoreNote(), drives.note);
  all.Restore(computers.id, std::nullopt);
  EXPECT_EQ(all.RestoreNote(), "") << "not the drives' note of before";
}

// What changed since the check is left alone: a value given other data, a process id that
// now names another process. A program whose start-up entry stayed is left running, and what
// cannot be removed leaves no copy behind.
TEST_F(ComputerCleanTest, LeavesWhatChangedOrWouldComeBack) {
  const std::vector<ComputerFinding> findings = Check();
  computer.PutValue(kHkeyCurrentUser, kRun, "Updater", "wscript //B C:\\Users\\ann\\own.vbs");
  // The id stays 11 and just the start time differs from the picture, so the id alone must not be
  // enough to end a program.
  computer.programs[1].startTime = 42;  // the worm's program ended; its id was given again
  // Paths are entered here in lower case, although the files themselves were put in mixed case.
  computer.failingDeletes.insert("c:\\windows\\system32\\tasks\\updater");
  computer.failingDeletes.insert("c:\\users\\ann\\appdata\\roaming\\winupdate.exe");
  const std::vector<CleanStep> steps = CleanAll(findings);
  std::vector<std::string> left;
  for (const CleanStep& step : steps) {
    if (!step.done) left.push_back(step.finding->shown + ": " + step.reason);
  }
  // Five of the seven steps are left. The Shell value and the script still go, but wscript.exe
  // keeps running because the Run value and the task that start it both stayed.
  EXPECT_EQ(left, (std::vector<std::string>{
                      "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Updater: The value "
                      "Updater changed since the check.",
                      "Task Updater: Access is denied.",
                      "wscript.exe (process 10): its start-up entry could not be removed, so it "
                      "is left running",
                      "winupdate.exe (process 11): No such process.",
                      std::string(kWorm) + ": Access is denied."}));
  EXPECT_EQ(kept.List().size(), 2u);  // the Winlogon value and the script: nothing else
  EXPECT_EQ(computer.Value(kHkeyCurrentUser, kRun, "Updater")->data,
            "wscript //B C:\\Users\\ann\\own.vbs");
  // The task and the worm file could not be deleted, so they remain in place and add nothing to
  // the two copies counted above.
  EXPECT_TRUE(computer.HasFile(kWorm));
  EXPECT_EQ(computer.programs.size(), 2u);
}

// Three kept items differ in kind and hash, and the worm payload's hash alone may come back.
TEST_F(ComputerCleanTest, ReadsTheRemovedPayloadsFromTheDriveStore) {
  const auto put = [&](const std::string& id, scan::KeptKind kind, const std::string& hash) {
    keep::Manifest manifest;
    manifest.item.drivePath = "E:\\x";
    manifest.item.kind = kind;
    manifest.name = "x";
    keep::ManifestItem item;
    item.sha256 = hash;
    // The content is named but never written, so the hash has to come from the manifest and not
    // from hashing a kept file.
    item.content = keep::ContentName(1);
    manifest.items.push_back(item);
    files.CreateFolder(scratch / id, false);
    const std::string json = keep::ManifestJson(manifest);
    auto writer = files.CreateFile(scratch / id + "/" + keep::kManifestName, false);
    writer->Write(json.data(), json.size());
    writer->Finish();
  };
  put("1", scan::KeptKind::kWormPayload, Sha256Hex(kPayload));
  put("2", scan::KeptKind::kWormShortcut, Sha256Hex("shortcut"));
  put("3", scan::KeptKind::kRuled, Sha256Hex("autorun"));
  EXPECT_EQ(RemovedPayloadHashes(files, scratch.Path()), RemovedPayloads{Sha256Hex(kPayload)});
}

}  // namespace
}  // namespace dw::computer
