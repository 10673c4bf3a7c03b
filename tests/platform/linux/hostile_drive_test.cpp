// Sticks prepared to mislead a scan, on real file systems: names that read as paths, a drive
// swapped under a waiting question, mounts inside a threat folder, trees deeper than the open
// file limit, and several spellings of one named file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/recording_dialogs.h"
#include "platform/linux/ext4_image.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/scratch_folder.h"
#include "scan/drive_scan.h"
#include "scan/failure_report.h"

namespace dw::platform::linux_backend {
namespace {

using dw::testing::Exists;
using dw::testing::MakeFolder;
using dw::testing::MakeLink;
using dw::testing::ReadFile;
using dw::testing::ScratchFolder;
using dw::testing::WriteFile;
using ::testing::UnorderedElementsAre;

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  return count;
}

// "E:" stands for a host folder, as the drive list maps a stick's letter to its mount folder.
std::optional<std::string> MapDrive(const std::string& host, const std::string& core) {
  if (core.rfind("E:", 0) != 0) return std::nullopt;
  std::string rest = core.substr(2);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return host + rest;
}

// A scan of "E:" on a host folder, with scripted answers.
class HostileDriveTest : public ::testing::Test {
 protected:
  void UseDrive(const std::string& host) {
    fs = std::make_unique<LinuxFileSystem>(
        [host](const std::string& core) { return MapDrive(host, core); });
    root = host;
  }
  void SetUp() override { UseDrive(drive.Path()); }

  bool DosAttribKept() { return dw::testing::KeepsDosAttrib(root); }
  void Scan() {
    const scan::ScanServices services{*fs, dialogs, clock, outside / "scan.log"};
    scan::StartScanning(services, caption, history, "E:");
  }
  std::vector<std::string> QuestionTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.Questions()) texts.push_back(box.text);
    return texts;
  }
  std::vector<std::string> ReportTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.Reports()) texts.push_back(box.text);
    return texts;
  }
  std::string At(const std::string& name) const { return root + "/" + name; }

  ScratchFolder drive;
  ScratchFolder outside;
  std::string root;
  std::unique_ptr<LinuxFileSystem> fs;
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList history;
};

const std::string kNoThreats = "No Threats Found on E:";

// A root file literally named "a\passwd" must never lead to the file passwd in the folder a.
TEST_F(HostileDriveTest, NameWithABackslashIsShownAsItselfAndOnlyItselfIsRemoved) {
  if (!DosAttribKept()) GTEST_SKIP() << "the build folder's file system keeps no user xattrs";
  MakeFolder(At("a"));
  WriteFile(At("a/passwd"), "the user's own file");
  MakeFolder(At("Documents"));
  WriteFile(At("Documents/thesis.docx"), "four years of work");
  for (const char* name : {"a\\passwd", "Documents\\thesis.docx"}) {
    WriteFile(At(name), "worm");
    ASSERT_TRUE(dw::testing::SetDosAttrib(At(name), "0x26"));
  }
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();
  EXPECT_THAT(QuestionTexts(),
              UnorderedElementsAre(
                  "Malicious file " + At("a\\x5cpasswd") + " found delete it  ?",
                  "Malicious file " + At("Documents\\x5cthesis.docx") + " found delete it  ?"));
  EXPECT_TRUE(ReportTexts().empty());
  EXPECT_FALSE(Exists(At("a\\passwd")));
  EXPECT_FALSE(Exists(At("Documents\\thesis.docx")));
  EXPECT_EQ(ReadFile(At("a/passwd")), "the user's own file");
  EXPECT_EQ(ReadFile(At("Documents/thesis.docx")), "four years of work");
  EXPECT_EQ(caption.text, "Virus Removed Successfully");

  // Whatever a caller passes, only a root entry's own name is acted on.
  auto opened = fs->OpenRoot("E:");
  for (const char* notAName : {"a/passwd", ".", "..", "", "Documents/../a/passwd"}) {
    EXPECT_THROW(opened->RemoveFile(notAName), PlatformError) << notAName;
    EXPECT_THROW(opened->RemoveFolderTree(notAName), PlatformError) << notAName;
    EXPECT_THROW(opened->SetAttributes(notAName, 0), PlatformError) << notAName;
  }
  EXPECT_TRUE(Exists(At("a/passwd")));
  EXPECT_TRUE(Exists(At("Documents")));
}

// A stick ejected while a question waits (a plain umount, which the scan must not keep busy),
// and another stick (or nothing) mounted on the same folder: the answer never reaches it, the
// scan ends, and the summary claims no removal.
TEST_F(HostileDriveTest, DriveEjectedOrSwappedUnderAWaitingQuestionIsNeverTouched) {
  if (const auto skip = dw::testing::Ext4Image::SkipReason(); !skip.empty()) GTEST_SKIP() << skip;
  for (const bool another : {true, false}) {
    SCOPED_TRACE(another ? "another stick in its place" : "nothing in its place");
    const std::string mountPoint = drive / (another ? "swap" : "vanish");
    MakeFolder(mountPoint);
    UseDrive(mountPoint);
    dw::testing::Ext4Image first;
    dw::testing::Ext4Image second;
    ASSERT_TRUE(first.MountOn(mountPoint)) << first.Error();
    const auto plant = [&] {
      MakeFolder(At("Recycler"));
      WriteFile(At("Recycler/thesis.docx"), "work");
      WriteFile(At("readme.txt"), "text");
      ASSERT_TRUE(dw::testing::SetDosAttrib(At("readme.txt"), "0x26"));
    };
    plant();
    dialogs = {};
    dialogs.whenScriptEnds = Answer::kYes;
    dialogs.onShow = [&](const fakes::RecordingDialogs::Box& box) {
      if (box.kind != fakes::RecordingDialogs::Box::Kind::kQuestion) return;
      if (dialogs.Questions().size() != 1) return;
      EXPECT_TRUE(first.Eject()) << first.Error();
      if (another) {
        ASSERT_TRUE(second.MountOn(mountPoint)) << second.Error();
        plant();
      }
    };
    Scan();
    EXPECT_EQ(QuestionTexts(),
              std::vector<std::string>{"Folder <Recycler> found with high risk, delete it  ?"});
    EXPECT_TRUE(ReportTexts().empty());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              "E: was removed or replaced during the scan; nothing more was done on it.");
    EXPECT_EQ(caption.text, "Scan Interrupted on E: (nothing removed)");
    if (another) {
      EXPECT_EQ(ReadFile(At("Recycler/thesis.docx")), "work");
      EXPECT_TRUE(Exists(At("readme.txt")));
    }
    second.Unmount();
  }
}

// A bind mount of an outside folder inside Recycler lies on the same file system (same device
// number): it is still another mount, never entered.
TEST_F(HostileDriveTest, MountsInsideAThreatFolderAreNeverEntered) {
  if (::geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
  const std::string precious = outside / "precious";
  MakeFolder(precious);
  WriteFile(precious + "/thesis.docx", "work");
  MakeFolder(At("Recycler"));
  MakeFolder(At("Recycler/S-1-5"));
  MakeFolder(At("Recycler/S-1-5/inner"));
  WriteFile(At("Recycler/worm.exe"));
  WriteFile(At("Recycler/S-1-5/worm.exe"));
  MakeFolder(At("System"));
  dw::testing::BindMount inside(precious, At("Recycler/S-1-5/inner"));
  dw::testing::BindMount whole(precious, At("System"));
  ASSERT_TRUE(inside.Mounted() && whole.Mounted());
  struct stat a {
  }, b{};
  ASSERT_EQ(::stat(At("Recycler/S-1-5/inner").c_str(), &a), 0);
  ASSERT_EQ(::stat(At("Recycler").c_str(), &b), 0);
  ASSERT_EQ(a.st_dev, b.st_dev);  // what a device-number check would miss

  dialogs.whenScriptEnds = Answer::kYes;
  Scan();
  // The whole System mount is refused at its attribute clear already, and again at removal.
  const auto reports = ReportTexts();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_THAT(reports[0], ::testing::HasSubstr("at line 118"));
  EXPECT_THAT(reports[1], ::testing::HasSubstr("at line 124"));
  EXPECT_THAT(reports[2], ::testing::HasSubstr("at line 126"));
  for (const std::string& report : reports) {
    EXPECT_THAT(report, ::testing::HasSubstr("mounted"));
  }
  EXPECT_EQ(ReadFile(precious + "/thesis.docx"), "work");
  EXPECT_FALSE(Exists(At("Recycler/worm.exe")));
  EXPECT_FALSE(Exists(At("Recycler/S-1-5/worm.exe")));
  EXPECT_TRUE(Exists(At("Recycler/S-1-5/inner/thesis.docx")));

  // A walk for a copy does not go in either.
  struct Lister : TreeVisitor {
    void Visit(const TreeItem& item, ContentReader*) override {
      seen.push_back(item.relativePath + (item.kind == TreeItem::Kind::kOther ? " (other)" : ""));
    }
    std::vector<std::string> seen;
  } lister;
  fs->OpenRoot("E:")->Walk("Recycler", lister);
  EXPECT_EQ(lister.seen, (std::vector<std::string>{"", "S-1-5", "S-1-5/inner (other)"}));
}

// Makes `depth` nested folders "d" under `top`, each with a read-only file, holding at most two
// descriptors (the paths are far longer than PATH_MAX).
void MakeDeepTree(const std::string& top, int depth) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
    const int file = ::openat(fd, "f", O_WRONLY | O_CREAT, 0444);
    ASSERT_GE(file, 0);
    ::close(file);
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  ::close(fd);
}

// Lowers the open file limit for one test, as a desktop session has it.
class FileLimit {
 public:
  explicit FileLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST_F(HostileDriveTest, TreesDeeperThanTheOpenFileLimitAreWalkedAndRemoved) {
  constexpr int kDepth = 3000;
  // On a memory file system where one can be mounted: thousands of folder removals on a
  // journalled disk take long, and descriptors are counted the same everywhere.
  const std::string memory = drive / "tmpfs";
  MakeFolder(memory);
  std::unique_ptr<dw::testing::TmpfsMount> tmpfs;
  if (::geteuid() == 0) {
    tmpfs = std::make_unique<dw::testing::TmpfsMount>(memory);
    if (tmpfs->Mounted()) UseDrive(memory);
  }
  MakeFolder(At("Recycler"));
  MakeDeepTree(At("Recycler"), kDepth);
  MakeFolder(At("System"));
  MakeDeepTree(At("System"), kDepth);
  const FileLimit limit(1024);
  const int before = OpenDescriptors();

  struct Counter : TreeVisitor {
    void Visit(const TreeItem& item, ContentReader*) override {
      (item.kind == TreeItem::Kind::kFolder ? folders : files) += 1;
    }
    int folders = 0, files = 0;
  } counter;
  fs->OpenRoot("E:")->Walk("Recycler", counter);
  EXPECT_EQ(counter.folders, kDepth + 1);
  EXPECT_EQ(counter.files, kDepth);

  dialogs.whenScriptEnds = Answer::kYes;
  Scan();
  EXPECT_TRUE(ReportTexts().empty()) << ReportTexts()[0];
  EXPECT_FALSE(Exists(At("Recycler")));
  EXPECT_FALSE(Exists(At("System")));
  EXPECT_EQ(caption.text, "Virus Removed Successfully");
  EXPECT_EQ(OpenDescriptors(), before);

  // The path form used outside scans removes the same way.
  MakeFolder(At("deep"));
  MakeDeepTree(At("deep"), kDepth);
  EXPECT_NO_THROW(fs->RemoveFolderTree(At("deep")));
  EXPECT_FALSE(Exists(At("deep")));
}

// A case-sensitive stick can hold AUTORUN.INF beside autorun.inf: each is asked about.
TEST_F(HostileDriveTest, EverySpellingOfANamedFileIsOffered) {
  for (const char* name : {"AUTORUN.INF", "autorun.inf", "AutoRun.Inf"}) WriteFile(At(name), name);
  dialogs.answers = {Answer::kYes, Answer::kNo, Answer::kYes};
  Scan();
  ASSERT_EQ(
      QuestionTexts(),
      std::vector<std::string>(3, "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?"));
  // The one kept is the one named in the second question's details.
  const std::string details = dialogs.Questions()[1].details;
  // On Linux the path shown is the entry's real one.
  const std::string head = "Path: " + At("");
  ASSERT_EQ(details.rfind(head, 0), 0u) << details;
  const std::string kept = details.substr(head.size(), details.find('\n') - head.size());
  for (const char* name : {"AUTORUN.INF", "autorun.inf", "AutoRun.Inf"}) {
    EXPECT_EQ(Exists(At(name)), kept == name) << name;
  }
  EXPECT_EQ(ReadFile(At(kept)), kept);
  EXPECT_THAT(details, ::testing::Not(::testing::HasSubstr("Location: ")));
}

// A pipe named like the worm's file is asked about but never opened: opening or reading a pipe
// nobody writes to can wait for ever. The test watches the pipe for opens; should the scan
// still wait after a while, the test opens the pipe's other end so the scan can end.
TEST_F(HostileDriveTest, APipeNamedAutorunInfIsNeverOpened) {
  ASSERT_EQ(::mkfifo(At("Autorun.inf").c_str(), 0644), 0);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, At("Autorun.inf").c_str(), IN_OPEN | IN_ACCESS), 0);
  dialogs.whenScriptEnds = Answer::kNo;

  auto scan = std::async(std::launch::async, [this] { Scan(); });
  if (scan.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the scan waits on the pipe";
    const int writer = ::open(At("Autorun.inf").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  scan.get();
  // The scan asks nothing of an empty file's content; reading the head is refused all the same.
  auto opened = fs->OpenRoot("E:");
  EXPECT_THROW(opened->ReadHead("Autorun.inf", 4096), PlatformError);
  alignas(inotify_event) char events[4096];
  const ssize_t n = ::read(watch, events, sizeof events);
  ::close(watch);
  EXPECT_LT(n, 0) << "the pipe was opened or read";
  EXPECT_EQ(QuestionTexts(), std::vector<std::string>{
                                 "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?"});
  EXPECT_TRUE(Exists(At("Autorun.inf")));
}

}  // namespace
}  // namespace dw::platform::linux_backend
