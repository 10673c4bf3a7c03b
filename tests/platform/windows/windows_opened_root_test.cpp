// A drive root held open for one scan, on Wine drives mapped to host folders. Fixtures that Wine
// cannot make itself (links, names holding "\", a drive letter turned to another folder) are
// made on the host.
#include "platform/windows/windows_opened_root.h"

#include <gtest/gtest.h>
#include <windows.h>
// <windows.h> maps DeleteFile to DeleteFileA; the interface keeps its own name.
#undef DeleteFile

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/find_files_contract.h"
#include "platform/path_opened_root.h"
#include "platform/platform_error.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/windows_file_system.h"
#include "removable_drive.h"

namespace dw::platform::windows {
namespace {

using namespace testing;
using Kind = TreeItem::Kind;

constexpr std::uint32_t kRo = FILE_ATTRIBUTE_READONLY, kHid = FILE_ATTRIBUTE_HIDDEN,
                        kSys = FILE_ATTRIBUTE_SYSTEM, kArc = FILE_ATTRIBUTE_ARCHIVE;

struct Seen {
  Kind kind;
  std::string content;
  std::string linkTarget;
};

// Records every item of a walk in order, reading the content of files when asked to.
class Recorder : public TreeVisitor {
 public:
  explicit Recorder(bool read) : read_(read) {}
  void Visit(const TreeItem& item, ContentReader* content) override {
    order.push_back(item.relativePath);
    Seen seen{item.kind, {}, item.linkTarget};
    if (read_ && content != nullptr) {
      char buffer[7];
      for (std::size_t n; (n = content->Read(buffer, sizeof buffer)) != 0;) {
        seen.content.append(buffer, n);
      }
    }
    items[item.relativePath] = seen;
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles)) {
      mostHandles = std::max(mostHandles, handles);
    }
  }
  std::vector<std::string> order;
  std::map<std::string, Seen> items;
  DWORD mostHandles = 0;

 private:
  bool read_;
};

std::string Error(const std::function<void()>& call) {
  try {
    call();
  } catch (const PlatformError& e) {
    return e.what();
  }
  return "";
}

std::set<std::string> Names(const std::vector<FolderEntry>& entries) {
  std::set<std::string> names;
  for (const FolderEntry& e : entries) names.insert(e.name);
  return names;
}

// Whether this system opens a link as itself when asked to (Windows does; Wine follows a link
// its host made all the same).
bool OpensLinksAsThemselves(const std::string& link) {
  HANDLE h = CreateFileW(Utf8ToWide(link).c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILE_ATTRIBUTE_TAG_INFO info{};
  const bool asItself = GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info) &&
                        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  CloseHandle(h);
  return asItself;
}

class WindowsOpenedRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WhyDriveUnavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    EmptyDrive();
  }
  void TearDown() override {
    root.reset();
    if (usedHost) {
      RunOnHost("find '" + HostDrives() + "/r' -mindepth 1 -delete; rm -rf '" + HostDrives() +
                "/linked' '" + HostDrives() + "/linked-file.txt'");
    }
    EmptyDrive();
  }
  // Runs a fixture script on the host, from within the host folder of the drives.
  void Host(const std::string& script) {
    if (HostDrives().empty()) GTEST_SKIP() << "run through CTest, which maps the drives";
    usedHost = true;
    ASSERT_TRUE(RunOnHost("cd '" + HostDrives() + "'\n" + script)) << script;
  }
  std::string HostPath(const std::string& relative) {
    return WindowsPathOf(HostDrives() + "/" + relative);
  }

  WindowsFileSystem fs;
  std::unique_ptr<OpenedRoot> root;
  bool usedHost = false;
};

// The find-by-name contract on a drive that keeps letter case (a host folder, planted on the
// host, as Wine itself would open the other spelling), held open and reached by its path.
TEST_F(WindowsOpenedRootTest, FindingFilesKeepsTheSharedContract) {
  const auto plant = [&](const std::vector<dw::testing::PlantedEntry>& entries) {
    std::string script = "find r -mindepth 1 -delete\n";
    for (const auto& e : entries) {
      script += (e.folder ? "mkdir 'r/" : ": > 'r/") + e.name + "'\n";
    }
    Host(script);
  };
  dw::testing::CheckFindFilesContract([&](const std::vector<dw::testing::PlantedEntry>& entries) {
    plant(entries);
    return fs.OpenRoot("R:");
  });
  dw::testing::CheckFindFilesContract(
      [&](const std::vector<dw::testing::PlantedEntry>& entries) -> std::unique_ptr<OpenedRoot> {
        plant(entries);
        return std::make_unique<PathOpenedRoot>(fs, "R:");
      });
}

TEST_F(WindowsOpenedRootTest, ListsReadsWalksAndRemovesThroughTheHeldRoot) {
  const std::string inf = "[autorun]\r\nopen=x.exe\r\n";
  MakeFile("R:\\autorun.inf", kRo | kHid | kSys | kArc, inf);
  MakeFile("R:\\plain.txt", 0, "p");
  MakeFolder("R:\\Recycler", kHid | kSys);
  MakeFile("R:\\Recycler\\a.exe", kRo | kHid, "MZ-a");
  MakeFolder("R:\\Recycler\\inner", kRo);
  MakeFile("R:\\Recycler\\inner\\b.dll", kSys, "bb");
  root = fs.OpenRoot("R:");

  EXPECT_TRUE(root->SameVolume());
  const std::vector<FolderEntry> files = root->ListFiles();
  EXPECT_EQ(Names(files), (std::set<std::string>{"autorun.inf", "plain.txt"}));
  for (const FolderEntry& e : files) {
    if (e.name == "autorun.inf") {
      EXPECT_EQ(e.attributes.value_or(0) & 0x3F, 39u);
    }
  }
  EXPECT_EQ(Names(root->ListSubfolders()), std::set<std::string>{"Recycler"});
  EXPECT_EQ(root->FindFiles("AUTORUN.INF"), std::vector<std::string>{"autorun.inf"});
  EXPECT_TRUE(root->FindFiles("Recycler").empty());  // a folder is not a file
  EXPECT_TRUE(root->FindFiles("*.inf").empty());
  EXPECT_EQ(root->HostLocation("Recycler"), "R:\\Recycler");
  EXPECT_EQ(fs.OpenRoot("R:\\")->HostLocation("autorun.inf"), "R:\\autorun.inf");

  const EntryFacts facts = root->Facts("autorun.inf");
  EXPECT_FALSE(facts.isFolder);
  EXPECT_FALSE(facts.isLink);
  EXPECT_EQ(facts.size, static_cast<std::int64_t>(inf.size()));
  EXPECT_LE(std::llabs(facts.lastWrite - static_cast<std::int64_t>(std::time(nullptr))), 120);
  EXPECT_TRUE(root->Facts("Recycler").isFolder);
  EXPECT_EQ(root->ReadHead("autorun.inf", 9), "[autorun]");
  EXPECT_EQ(root->ReadHead("autorun.inf", 4096), inf);
  std::size_t total = 0;
  EXPECT_EQ(root->FolderNames("Recycler", 1, total).size(), 1u);
  EXPECT_EQ(total, 2u);
  EXPECT_NE(Error([&] { root->ReadHead("Recycler", 10); }), "");
  EXPECT_NE(Error([&] { root->FolderNames("autorun.inf", 10, total); }), "");

  EXPECT_TRUE(root->HasFile({"recycler", "INNER", "B.dll"}));
  EXPECT_TRUE(root->HasFile({"AutoRun.inf"}));
  EXPECT_FALSE(root->HasFile({"Recycler", "inner"}));  // a folder is not a file
  EXPECT_FALSE(root->HasFile({"Recycler", "b.dll"}));

  Recorder walk(true);
  root->Walk("Recycler", walk);
  ASSERT_EQ(walk.items.size(), 4u);
  EXPECT_EQ(walk.order.front(), "");
  EXPECT_EQ(walk.items[""].kind, Kind::kFolder);
  EXPECT_EQ(walk.items["a.exe"].content, "MZ-a");
  EXPECT_EQ(walk.items["inner"].kind, Kind::kFolder);
  EXPECT_EQ(walk.items["inner/b.dll"].content, "bb");
  const auto at = [&](const std::string& p) {
    return std::find(walk.order.begin(), walk.order.end(), p) - walk.order.begin();
  };
  EXPECT_LT(at("inner"), at("inner/b.dll"));  // a folder before what it holds
  Recorder file(true);
  root->Walk("autorun.inf", file);
  EXPECT_EQ(file.order, std::vector<std::string>{""});
  EXPECT_EQ(file.items[""].content, inf);

  root->SetAttributes("autorun.inf", 0);
  EXPECT_EQ(RawAttributes("R:\\autorun.inf") & 0x7, 0u);
  root->SetAttributes("Recycler", kRo | kHid | kSys);
  root->RemoveFile("autorun.inf");
  root->RemoveFolderTree("Recycler");
  EXPECT_FALSE(Exists("R:\\autorun.inf"));
  EXPECT_FALSE(Exists("R:\\Recycler"));
  EXPECT_TRUE(Exists("R:\\plain.txt"));
  EXPECT_NE(Error([&] { root->RemoveFile("autorun.inf"); }), "");
}

TEST_F(WindowsOpenedRootTest, NamesThatWouldLeadElsewhereAreRefusedAndTouchNothing) {
  MakeFolder("R:\\a");
  MakeFile("R:\\a\\passwd", 0, "user's");
  root = fs.OpenRoot("R:");
  for (const std::string name : {"a\\passwd", "a/passwd", ".", "..", "", "R:a", "..\\a"}) {
    EXPECT_NE(Error([&] { root->RemoveFile(name); }), "") << name;
    EXPECT_NE(Error([&] { root->RemoveFolderTree(name); }), "") << name;
    EXPECT_NE(Error([&] { root->SetAttributes(name, kRo); }), "") << name;
    EXPECT_NE(Error([&] { root->ReadHead(name, 10); }), "") << name;
  }
  EXPECT_EQ(RawBytes("R:\\a\\passwd"), "user's");
  EXPECT_EQ(RawAttributes("R:\\a\\passwd") & kRo, 0u);
}

// A host name may hold "\", which Wine lists as it is; joined to the root it would name the
// user's file a\passwd. A name ending in a dot must reach that very file, not its dotless twin.
TEST_F(WindowsOpenedRootTest, HostNamesAreReachedExactlyOrNotAtAll) {
  Host(
      "mkdir r/a && printf \"user's\" > r/a/passwd && printf worm > 'r/a\\passwd'\n"
      "printf dotted > r/readme.txt. && printf plain > r/readme.txt");
  root = fs.OpenRoot("R:");
  ASSERT_EQ(Names(root->ListFiles()),
            (std::set<std::string>{"a\\passwd", "readme.txt.", "readme.txt"}));

  const std::string refused = Error([&] { root->RemoveFile("a\\passwd"); });
  EXPECT_NE(refused.find("cannot be reached"), std::string::npos) << refused;
  EXPECT_EQ(RawBytes("R:\\a\\passwd"), "user's");

  EXPECT_EQ(root->ReadHead("readme.txt.", 100), "dotted");
  root->RemoveFile("readme.txt.");
  EXPECT_EQ(Names(root->ListFiles()), (std::set<std::string>{"a\\passwd", "readme.txt"}));
  EXPECT_EQ(RawBytes("R:\\readme.txt"), "plain");
}

// A Recycler holding links to a folder and to a file elsewhere: the links are never entered or
// read through, and what they point at survives. Where the system can open a link as itself the
// whole Recycler goes; Wine follows a host link whatever it is asked, so there the links stay,
// everything else goes, and the failure says where the link leads.
TEST_F(WindowsOpenedRootTest, LinksInsideARecyclerAreNeverEnteredAndTheirTargetsSurvive) {
  Host(
      "mkdir -p r/Recycler/sub linked && printf keep > linked/keep.txt\n"
      "printf keep > linked-file.txt && printf a > r/Recycler/a.exe && printf s > "
      "r/Recycler/sub/s.dll\n"
      "ln -s \"$PWD/linked\" r/Recycler/folderlink\n"
      "ln -s \"$PWD/linked-file.txt\" r/Recycler/filelink");
  root = fs.OpenRoot("R:");

  Recorder walk(false);
  root->Walk("Recycler", walk);
  EXPECT_EQ(walk.items["folderlink"].kind, Kind::kLink);
  EXPECT_NE(walk.items["folderlink"].linkTarget.find("linked"), std::string::npos);
  for (const std::string& path : walk.order) {
    EXPECT_NE(path.rfind("folderlink/", 0), 0u) << "entered the link: " << path;
  }
  // Wine shows a host link to a file as a plain file; reading it would read the target.
  Recorder reading(true);
  EXPECT_NE(Error([&] { root->Walk("Recycler", reading); }), "");

  const bool asThemselves = OpensLinksAsThemselves("R:\\Recycler\\folderlink");
  // The path-based removal takes the same care: it used to delete the file a link pointed at.
  if (!asThemselves) {
    EXPECT_NE(Error([&] { fs.RemoveFile("R:\\Recycler\\filelink"); }), "");
  }
  const std::string failure = Error([&] { root->RemoveFolderTree("Recycler"); });

  EXPECT_EQ(RawBytes(HostPath("linked\\keep.txt")), "keep");
  EXPECT_EQ(RawBytes(HostPath("linked-file.txt")), "keep");
  if (asThemselves) {
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(Exists("R:\\Recycler"));
  } else {
    EXPECT_NE(failure.find("leads to"), std::string::npos) << failure;
    std::size_t total = 0;
    const auto left = root->FolderNames("Recycler", 10, total);
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()),
              (std::set<std::string>{"filelink", "folderlink"}));
  }
}

// Each level is reached by its whole path, which Wine resolves part by part, so the time grows
// with the square of the depth; a modest depth shows that handles do not grow with it.
TEST_F(WindowsOpenedRootTest, DeepTreeIsWalkedAndRemovedWithAFewHandles) {
  constexpr int kDepth = 120;
  std::string chain;
  for (int i = 0; i < kDepth; ++i) chain += "d/";
  Host("mkdir -p r/Recycler/" + chain + " && printf bottom > r/Recycler/" + chain + "end.txt");
  root = fs.OpenRoot("R:");
  DWORD before = 0;
  const bool counted = GetProcessHandleCount(GetCurrentProcess(), &before);

  Recorder walk(true);
  root->Walk("Recycler", walk);
  EXPECT_EQ(walk.items.size(), static_cast<std::size_t>(kDepth + 2));
  EXPECT_EQ(walk.items[chain + "end.txt"].content, "bottom");
  if (counted) {
    EXPECT_LE(walk.mostHandles, before + 4);
  }

  root->RemoveFolderTree("Recycler");
  EXPECT_FALSE(Exists("R:\\Recycler"));
}

// Another stick taking the letter while the root is held: Wine shows it when the prefix's drive
// mapping is turned to another folder.
TEST_F(WindowsOpenedRootTest, ADriveLetterTakenByAnotherFolderIsNoLongerTheSameVolume) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr) GTEST_SKIP() << "WINEPREFIX names the prefix whose drive V: is turned";
  const std::string letter = std::string(prefix) + "/dosdevices/v:";
  const auto mapTo = [&](const std::string& folder) {
    Host("ln -sfn \"$PWD/" + folder + "\" '" + letter + "'");
  };
  Host("printf first > v1/autorun.inf && printf second > v2/autorun.inf");
  root = fs.OpenRoot("V:");
  EXPECT_TRUE(root->SameVolume());

  mapTo("v2");
  EXPECT_FALSE(root->SameVolume());
  const std::string refused = Error([&] { root->RemoveFile("autorun.inf"); });
  EXPECT_EQ(refused, kDriveReplaced);
  EXPECT_NE(Error([&] { root->RemoveFolderTree("autorun.inf"); }), "");
  EXPECT_NE(Error([&] { root->SetAttributes("autorun.inf", 0); }), "");
  EXPECT_EQ(RawBytes(HostPath("v2\\autorun.inf")), "second");

  mapTo("missing");
  EXPECT_FALSE(root->SameVolume());
  mapTo("v1");
  // A handle's volume serial comes from Wine's table of drives, which it reads again about once
  // a second; the letter leads back to the very folder opened, so the root is the same again.
  bool same = false;
  for (int waited = 0; !same && waited < 3000; waited += 100) {
    same = root->SameVolume();
    if (!same) Sleep(100);
  }
  EXPECT_TRUE(same);
  root->RemoveFile("autorun.inf");
  EXPECT_FALSE(Exists(HostPath("v1\\autorun.inf")));
  EXPECT_EQ(RawBytes(HostPath("v2\\autorun.inf")), "second");
  Host("rm -f v2/autorun.inf");
}

// A root let go while a question waits (so the stick can be ejected) is held again only where
// the letter still leads to the volume that was opened; meanwhile nothing reaches it.
TEST_F(WindowsOpenedRootTest, ARootLetGoIsTakenAgainOnlyOnTheSameVolume) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr) GTEST_SKIP() << "WINEPREFIX names the prefix whose drive V: is turned";
  const std::string letter = std::string(prefix) + "/dosdevices/v:";
  const auto mapTo = [&](const std::string& folder) {
    Host("ln -sfn \"$PWD/" + folder + "\" '" + letter + "'");
  };
  mapTo("v1");
  Host("printf first > v1/autorun.inf && printf second > v2/autorun.inf");
  root = fs.OpenRoot("V:");
  const std::vector<ListedEntry> listed = root->ListEntries();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "autorun.inf");
  EXPECT_FALSE(listed[0].isFolder);
  EXPECT_TRUE(root->NameMatches("autorun.inf", "AUTORUN.INF"));

  root->Release();
  EXPECT_EQ(Error([&] { root->ListEntries(); }), kDriveReplaced);
  mapTo("v2");
  EXPECT_EQ(Error([&] { root->Retake(); }), kDriveReplaced);
  EXPECT_EQ(Error([&] { root->RemoveFile("autorun.inf"); }), kDriveReplaced);
  EXPECT_EQ(RawBytes(HostPath("v2\\autorun.inf")), "second");

  mapTo("v1");
  // Wine reads its table of drives again about once a second (see above).
  std::string refused = "not tried";
  for (int waited = 0; !refused.empty() && waited < 3000; waited += 100) {
    refused = Error([&] { root->Retake(); });
    if (!refused.empty()) Sleep(100);
  }
  EXPECT_EQ(refused, "");
  root->RemoveFile("autorun.inf");
  EXPECT_FALSE(Exists(HostPath("v1\\autorun.inf")));
  EXPECT_EQ(RawBytes(HostPath("v2\\autorun.inf")), "second");
  Host("rm -f v2/autorun.inf");
}

// The owner's folder holds the worm's script beside the owner's files: only the script goes,
// reached through the folder by its own name, and deeper folders open the same way.
TEST_F(WindowsOpenedRootTest, AFolderHeldAsARootReachesWhatItHoldsByItsOwnNames) {
  MakeFolder("R:\\_", kHid | kSys);
  MakeFile("R:\\_\\thesis.docx", 0, "four years");
  MakeFile("R:\\_\\x.vbs", kHid, "CreateObject");
  MakeFolder("R:\\_\\Photos");
  MakeFile("R:\\_\\Photos\\beach.jpg", 0, "sand");
  MakeFile("R:\\file.txt");
  root = fs.OpenRoot("R:");

  const std::unique_ptr<OpenedRoot> folder = root->OpenFolder("_");
  std::set<std::string> names;
  for (const ListedEntry& entry : folder->ListEntries()) names.insert(entry.name);
  EXPECT_EQ(names, (std::set<std::string>{"thesis.docx", "x.vbs", "Photos"}));
  EXPECT_EQ(folder->ReadHead("x.vbs", 6), "Create");
  EXPECT_EQ(folder->Facts("x.vbs").attributes.value_or(0) & kHid, kHid);
  EXPECT_TRUE(folder->HasFile({"photos", "BEACH.JPG"}));
  Recorder walk(true);
  folder->Walk("Photos", walk);
  EXPECT_EQ(walk.items["beach.jpg"].content, "sand");
  EXPECT_EQ(folder->HostLocation("x.vbs"), "R:\\_\\x.vbs");
  EXPECT_TRUE(folder->SameVolume());

  folder->RemoveFile("x.vbs");
  EXPECT_FALSE(Exists("R:\\_\\x.vbs"));
  EXPECT_EQ(RawBytes("R:\\_\\thesis.docx"), "four years");

  const std::unique_ptr<OpenedRoot> deeper = folder->OpenFolder("Photos");
  EXPECT_EQ(deeper->HostLocation("beach.jpg"), "R:\\_\\Photos\\beach.jpg");
  deeper->Release();
  deeper->Retake();
  deeper->SetAttributes("beach.jpg", kHid);
  EXPECT_EQ(RawAttributes("R:\\_\\Photos\\beach.jpg") & kHid, kHid);

  for (const std::string name : {"file.txt", "missing", "_\\Photos", "..", ""}) {
    EXPECT_NE(Error([&] { root->OpenFolder(name); }), "") << name;
  }
}

// A folder let go while a question waits is taken again only when it is the very folder that
// was opened; another one put in its place is refused and left alone.
TEST_F(WindowsOpenedRootTest, AFolderLetGoIsTakenAgainOnlyAsTheSameFolder) {
  MakeFolder("R:\\_");
  MakeFile("R:\\_\\x.vbs", 0, "worm");
  root = fs.OpenRoot("R:");
  const std::unique_ptr<OpenedRoot> folder = root->OpenFolder("_");
  folder->Release();
  EXPECT_EQ(Error([&] { folder->ListEntries(); }), kDriveReplaced);
  ASSERT_TRUE(MoveFileW(L"R:\\_", L"R:\\moved"));
  MakeFolder("R:\\_");
  MakeFile("R:\\_\\x.vbs", 0, "the owner's");
  EXPECT_FALSE(folder->SameVolume());
  EXPECT_NE(Error([&] { folder->Retake(); }).find("moved or replaced"), std::string::npos);
  EXPECT_NE(Error([&] { folder->RemoveFile("x.vbs"); }), "");
  EXPECT_EQ(RawBytes("R:\\_\\x.vbs"), "the owner's");

  ASSERT_TRUE(MoveFileW(L"R:\\_", L"R:\\other"));
  ASSERT_TRUE(MoveFileW(L"R:\\moved", L"R:\\_"));
  EXPECT_EQ(Error([&] { folder->Retake(); }), "");
  folder->RemoveFile("x.vbs");
  EXPECT_FALSE(Exists("R:\\_\\x.vbs"));
  EXPECT_EQ(RawBytes("R:\\other\\x.vbs"), "the owner's");
}

// A link named like a folder is never held as the folder it leads to.
TEST_F(WindowsOpenedRootTest, ALinkNamedLikeAFolderIsNotOpened) {
  Host("mkdir -p linked && printf keep > linked/keep.txt && ln -s \"$PWD/linked\" r/_");
  root = fs.OpenRoot("R:");
  const std::string refused = Error([&] { root->OpenFolder("_"); });
  EXPECT_NE(refused, "");
  EXPECT_EQ(RawBytes(HostPath("linked\\keep.txt")), "keep");
}

// The system reaches an entry by its short 8.3 name as well; the listing holds only the long
// one, which is what the scan must act on. Deeper parts of a path resolve the same way.
TEST_F(WindowsOpenedRootTest, ShortNamesLeadToTheStoredLongName) {
  MakeFolder("R:\\WindowsServices", kHid | kSys);
  MakeFolder("R:\\WindowsServices\\ServiceHelpers");
  MakeFile("R:\\WindowsServices\\ServiceHelpers\\x.vbs", kHid, "worm");
  const auto shortPart = [](const std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    const std::wstring full(buffer, length);
    return WideToUtf8(full.substr(full.find_last_of(L'\\') + 1));
  };
  const std::string outer = shortPart(L"R:\\WindowsServices");
  const std::string inner = shortPart(L"R:\\WindowsServices\\ServiceHelpers");
  ASSERT_NE(outer, "WindowsServices") << "this drive gives no short names";
  ASSERT_NE(inner, "ServiceHelpers");
  root = fs.OpenRoot("R:");

  EXPECT_EQ(root->StoredName(outer), "WindowsServices");
  std::string lower = outer;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  EXPECT_EQ(root->StoredName(lower), "WindowsServices");
  EXPECT_EQ(root->StoredName("windowsSERVICES"), "WindowsServices");
  EXPECT_EQ(root->StoredName("missing"), std::nullopt);
  EXPECT_EQ(root->StoredName("Windows*"), std::nullopt);
  EXPECT_EQ(root->StoredName("WindowsServices\\ServiceHelpers"), std::nullopt);
  EXPECT_TRUE(root->HasFile({outer, inner, "x.vbs"}));
  EXPECT_FALSE(root->HasFile({outer, inner, "y.vbs"}));

  const std::unique_ptr<OpenedRoot> folder = root->OpenFolder(*root->StoredName(outer));
  EXPECT_EQ(folder->StoredName(inner), "ServiceHelpers");
  const std::unique_ptr<OpenedRoot> helpers = folder->OpenFolder("ServiceHelpers");
  helpers->RemoveFile("x.vbs");
  EXPECT_FALSE(Exists("R:\\WindowsServices\\ServiceHelpers\\x.vbs"));
}


// Who each entry of a walk is, as a copy records it.
class IdentityRecorder : public TreeVisitor {
 public:
  void Visit(const TreeItem& item, ContentReader*) override {
    if (item.identity) kept[item.relativePath] = {item.kind, *item.identity};
  }
  KeptIdentities kept;
};

// A removal of what a copy holds: what is added, or written again, after the walk stays, and
// so do the folders holding it; the rest goes.
TEST_F(WindowsOpenedRootTest, OnlyWhatTheCopyHoldsIsRemoved) {
  struct Case {
    const char* what;
    std::function<void()> write;  // at the removal's first step
    std::set<std::string> left;
  } cases[] = {
      {"nothing written", [] {}, {}},
      {"a new file", [] { MakeFile("R:\\Recycler\\new.bin", 0, "sync"); }, {"new.bin"}},
      {"a new file deeper down",
       [] { MakeFile("R:\\Recycler\\inner\\late.ini", 0, "late"); },
       {"inner", "inner/late.ini"}},
      {"a kept file written again",
       [] { MakeFile("R:\\Recycler\\b.exe", 0, "rewritten!"); },
       {"b.exe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyDrive();
    MakeFolder("R:\\Recycler", kHid | kSys);
    MakeFile("R:\\Recycler\\a.exe", kRo, "MZ-a");
    MakeFile("R:\\Recycler\\b.exe", 0, "MZ-b");
    MakeFolder("R:\\Recycler\\inner", 0);
    MakeFile("R:\\Recycler\\inner\\c.dll", 0, "cc");
    root = fs.OpenRoot("R:");
    IdentityRecorder copy;
    root->Walk("Recycler", copy);
    ASSERT_EQ(copy.kept.size(), 5u);
    int step = 0;
    const std::vector<std::string> stayed = root->RemoveKeptEntries("Recycler", copy.kept, [&] {
      if (++step == 1) c.write();
    });
    std::set<std::string> left;
    if (GetFileAttributesW(L"R:\\Recycler") != INVALID_FILE_ATTRIBUTES) {
      Recorder now(false);
      root->Walk("Recycler", now);
      for (const auto& [path, seen] : now.items) {
        if (!path.empty()) left.insert(path);
      }
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(stayed.empty(), c.left.empty());
    root.reset();
  }
}

}  // namespace
}  // namespace dw::platform::windows
