// Keeping and restoring through the Windows backends (run under Wine): the wide file calls,
// BCrypt's SHA-256 and the drive places, on a folder standing for the drive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "keep/folder_root.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "keep/manifest.h"
#include "keep/swapping_progress.h"
#include "platform/windows/windows_host_files.h"
#include "platform/windows/windows_kept_places.h"
#include "platform/windows/windows_sha256.h"

namespace dw::keep {
namespace {

using dw::testing::FolderRoot;
using dw::testing::ReadBytes;
using dw::testing::WriteBytes;
using ::testing::HasSubstr;

// Everything under a path as "relative path -> kind, size, content hash and last write in
// seconds, or link target", for comparing trees byte for byte.
std::map<std::string, std::string> Snapshot(const std::string& path) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  std::function<void(const fs::path&, const std::string&)> walk = [&](const fs::path& at,
                                                                      const std::string& rel) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(at, error);
    if (error || !fs::exists(status)) return;
    if (fs::is_symlink(status)) {
      tree[rel] = "link -> " + fs::read_symlink(at).string();
    } else if (fs::is_directory(status)) {
      tree[rel] = "folder";
      for (const auto& child : fs::directory_iterator(at)) {
        walk(child.path(), rel + "/" + child.path().filename().string());
      }
    } else {
      const std::string bytes = ReadBytes(at.string());
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::file_clock::to_sys(fs::last_write_time(at)).time_since_epoch());
      tree[rel] = "file " + std::to_string(bytes.size()) + " " +
                  std::to_string(std::hash<std::string>{}(bytes)) + " mtime " +
                  std::to_string(seconds.count());
    }
  };
  walk(fs::path(path), "");
  return tree;
}

class KeepWindowsTest : public ::testing::Test {
 protected:
  KeepWindowsTest() {
    const auto base = std::filesystem::temp_directory_path() /
                      ("dw-keep-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "drive");
    std::filesystem::create_directories(base / "chosen");
    scratch = base.string();
    drive = scratch + "\\drive";
    SetEnvironmentVariableW(L"LOCALAPPDATA", (base / "local").wstring().c_str());
    store = platform::windows::KeptStoreFolder();
  }
  ~KeepWindowsTest() override { std::filesystem::remove_all(scratch); }

  StoreServices Services() { return {files, sha, places, store, {}}; }

  std::string scratch, drive, store;
  platform::windows::WindowsHostFiles files;
  platform::windows::WindowsSha256 sha;
  platform::windows::WindowsDrivePlaces places;
};

TEST_F(KeepWindowsTest, AFileAndAFolderAreKeptAndRestored) {
  EXPECT_THAT(store, HasSubstr("\\local\\Quillane\\Corvantis Drive Warden Kit\\Kept"));
  WriteBytes(drive + "\\autorun.inf", "[autorun]\r\nopen=worm.exe\r\n");
  std::filesystem::create_directories(drive + "\\Recycler\\S-1-5-21");
  WriteBytes(drive + "\\Recycler\\worm.exe", std::string("MZ") + std::string(100000, '\x90'));
  WriteBytes(drive + "\\Recycler\\S-1-5-21\\Desktop.ini", "[.ShellClassInfo]\r\n");
  WriteBytes(drive + "\\Recycler\\empty", "");
  const auto before = Snapshot(drive);

  FolderRoot root(drive);
  Keeper keeper(Services());
  keeper.Keep(root, drive, "autorun.inf", drive + "\\autorun.inf", false, scan::KeptKind::kRuled);
  const std::string fileId = keeper.LastId();
  keeper.Keep(root, drive, "Recycler", drive + "\\Recycler", true, scan::KeptKind::kRuled);
  const std::string folderId = keeper.LastId();
  root.RemoveFile("autorun.inf");
  root.RemoveFolderTree("Recycler");
  EXPECT_TRUE(std::filesystem::is_empty(drive));

  // The stored bytes are not the original ones.
  const std::string stored = ReadBytes(store + "\\" + folderId + "\\000001");
  EXPECT_EQ(stored.find("MZ"), std::string::npos);

  KeptStore kept(Services());
  ASSERT_EQ(kept.List().size(), 2u);
  EXPECT_EQ(kept.List()[0].drivePath, drive + "\\Recycler");
  EXPECT_EQ(kept.Restore(fileId, std::nullopt), RestoreOutcome::kRestored);
  EXPECT_EQ(kept.Restore(folderId, std::nullopt), RestoreOutcome::kRestored);
  EXPECT_EQ(Snapshot(drive), before);
  // Restored entries are plainly visible.
  EXPECT_EQ(GetFileAttributesW((std::filesystem::path(drive) / "autorun.inf").wstring().c_str()) &
                (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
            0u);

  // The name is taken now: the original place is refused, a chosen folder works.
  EXPECT_EQ(kept.Restore(folderId, std::nullopt), RestoreOutcome::kNameTaken);
  EXPECT_EQ(kept.Restore(folderId, scratch + "\\chosen"), RestoreOutcome::kRestored);
  EXPECT_EQ(Snapshot(scratch + "\\chosen\\Recycler"), Snapshot(drive + "\\Recycler"));

  // A damaged stored file is refused and nothing is left half-written.
  WriteBytes(store + "\\" + fileId + "\\000001", "damaged");
  std::filesystem::remove(drive + "\\autorun.inf");
  try {
    kept.Restore(fileId, std::nullopt);
    ADD_FAILURE();
  } catch (const platform::PlatformError& e) {
    EXPECT_THAT(e.what(), HasSubstr("does not match its recorded hash"));
  }
  EXPECT_EQ(files.List(drive).size(), 1u);  // Recycler only

  kept.Forget(fileId);
  kept.Forget(folderId);
  EXPECT_TRUE(kept.List().empty());
}

// An entry whose drive letter names no volume now can only go into a chosen folder.
TEST_F(KeepWindowsTest, AMissingDriveAsksForAFolder) {
  ASSERT_FALSE(places.Find("Q:").has_value());
  ASSERT_TRUE(places.Find("C:").has_value());
  EXPECT_EQ(places.Find("C:")->folder, "C:\\");
  WriteBytes(drive + "\\photo.jpg", "owner's photo");
  FolderRoot root(drive);
  Keeper keeper(Services());
  keeper.Keep(root, "Q:", "photo.jpg", "Q:\\photo.jpg", false, scan::KeptKind::kRuled);
  root.RemoveFile("photo.jpg");

  KeptStore kept(Services());
  EXPECT_EQ(kept.Restore(keeper.LastId(), std::nullopt), RestoreOutcome::kDriveAbsent);
  EXPECT_EQ(kept.Restore(keeper.LastId(), scratch + "\\chosen"), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadBytes(scratch + "\\chosen\\photo.jpg"), "owner's photo");
}

// A copy kept on Linux may hold names Windows refuses (":" and "\\" are ordinary characters
// there): restored into a chosen folder under names made valid, and the restore says which.
TEST_F(KeepWindowsTest, NamesWindowsRefusesComeBackUnderValidNames) {
  std::filesystem::create_directories(drive + "\\Recycler");
  WriteBytes(drive + "\\Recycler\\one.txt", "colon and backslash");
  WriteBytes(drive + "\\Recycler\\two.txt", "taken after the change");
  FolderRoot root(drive);
  Keeper keeper(Services());
  keeper.Keep(root, drive, "Recycler", drive + "\\Recycler", true, scan::KeptKind::kRuled);
  root.RemoveFolderTree("Recycler");
  const std::string path = store + "\\" + keeper.LastId() + "\\manifest.json";
  Manifest manifest = ParseManifest(ReadBytes(path));
  manifest.name = "Rec:ycler";
  for (ManifestItem& item : manifest.items) {
    if (item.path == "one.txt") item.path = "c\\d:e.txt";
    if (item.path == "two.txt") item.path = "c_d_e.txt";
  }
  std::filesystem::remove(path);
  WriteBytes(path, ManifestJson(manifest));

  KeptStore kept(Services());
  const std::string chosen = scratch + "\\chosen";
  ASSERT_EQ(kept.Restore(keeper.LastId(), chosen), RestoreOutcome::kRestored);
  // Two names that became one: the later one made gets a number.
  const std::set<std::string> contents = {ReadBytes(chosen + "\\Rec_ycler\\c_d_e.txt"),
                                          ReadBytes(chosen + "\\Rec_ycler\\c_d_e.txt (2)")};
  EXPECT_EQ(contents, (std::set<std::string>{"colon and backslash", "taken after the change"}));
  EXPECT_THAT(kept.RestoreNote(), HasSubstr("as \"Rec_ycler\""));
  EXPECT_THAT(kept.RestoreNote(), HasSubstr("\"c\\d:e.txt\" as \"c_d_e.txt"));
}

// A file whose drive tells where its data lies is stored as those runs only and written back
// with each run in its place, the rest zeros (holes where the file system keeps them).
TEST_F(KeepWindowsTest, AFileWithHolesComesBackWithTheSameBytes) {
  std::string bytes((3 << 20) + 17, '\0');
  bytes.replace(0, 9, "[autorun]");
  bytes.replace((2 << 20) + 5, 5000, std::string(5000, 'd'));
  WriteBytes(drive + "\\Autorun.inf", bytes);
  FolderRoot root(drive);
  root.dataRuns[""] = {{0, 4096}, {2 << 20, 8192}};
  Keeper keeper(Services());
  keeper.Keep(root, "Q:", "Autorun.inf", "Q:\\Autorun.inf", false, scan::KeptKind::kRuled);
  root.RemoveFile("Autorun.inf");
  EXPECT_EQ(std::filesystem::file_size(store + "\\" + keeper.LastId() + "\\000001"), 12288u);

  KeptStore kept(Services());
  ASSERT_EQ(kept.Restore(keeper.LastId(), scratch + "\\chosen"), RestoreOutcome::kRestored);
  EXPECT_TRUE(ReadBytes(scratch + "\\chosen\\Autorun.inf") == bytes);
}

// The host's own path of a Windows path under Wine, as Wine exports it; empty elsewhere.
std::string HostPathUnderWine(const std::string& path) {
  using ToUnix = char*(__cdecl*)(const wchar_t*);
  const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) return {};
  char* unix = toUnix(std::filesystem::path(path).wstring().c_str());
  if (unix == nullptr) return {};
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Starts a shell command line of the host under Wine, as a program outside Wine would act. Wine
// tells nothing of how it ended: the caller looks for what it did.
bool StartOnHost(const std::string& command) {
  std::wstring line = L"Z:\\bin\\sh -c \"" + std::filesystem::path(command).wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Another program tries to swap a folder the restore has just made for a link to a folder
// outside, before the restore writes into it. The restore holds the folder, so the system
// refuses to move it. A program that gets round that (one outside Wine, acting on the host's
// files directly) makes the restore fail; nothing reaches the outside folder either way.
TEST_F(KeepWindowsTest, AFolderOfARestoreSwappedForALinkIsNeverWrittenThrough) {
  namespace fs = std::filesystem;
  fs::create_directories(drive + "\\Recycler\\a");
  WriteBytes(drive + "\\Recycler\\a\\planted.vbs", "WScript.Echo 1");
  FolderRoot root(drive);
  Keeper keeper(Services());
  keeper.Keep(root, "Q:", "Recycler", "Q:\\Recycler", true, scan::KeptKind::kRuled);
  root.RemoveFolderTree("Recycler");
  const std::string chosen = scratch + "\\chosen";
  const std::string outside = scratch + "\\outside";
  const std::string moved = scratch + "\\moved";
  fs::create_directories(outside);

  bool movedByWindows = true;
  bool swappedOnHost = false;
  std::string hostLink;  // the link made on the host, and its Windows path
  SwappingProgress progress([&] {
    for (const auto& entry : fs::directory_iterator(chosen)) {
      const fs::path a = entry.path() / "a";
      if (!entry.path().filename().string().starts_with(".restoring-") || !fs::is_directory(a)) {
        continue;
      }
      movedByWindows = MoveFileExW(a.wstring().c_str(), fs::path(moved).wstring().c_str(), 0) != 0;
      const std::string hostA = HostPathUnderWine(a.string());
      hostLink = a.string();
      if (!movedByWindows && !hostA.empty()) {
        EXPECT_TRUE(StartOnHost("mv '" + hostA + "' '" + HostPathUnderWine(moved) + "' && ln -s '" +
                                HostPathUnderWine(outside) + "' '" + hostA + "'"));
        for (int wait = 0; wait < 100 && !swappedOnHost; ++wait) {
          // The folder gone to `moved`, and the link in its place.
          swappedOnHost = fs::exists(moved) &&
                          GetFileAttributesW(a.wstring().c_str()) != INVALID_FILE_ATTRIBUTES;
          if (!swappedOnHost) Sleep(100);
        }
        EXPECT_TRUE(swappedOnHost);
      }
      return true;
    }
    return false;
  });
  KeptStore kept(Services());
  std::string failure;
  try {
    EXPECT_EQ(kept.Restore(keeper.LastId(), chosen, &progress), RestoreOutcome::kRestored);
  } catch (const platform::PlatformError& e) {
    failure = e.what();
  }
  ASSERT_TRUE(progress.Swapped());
  EXPECT_FALSE(movedByWindows);
  if (swappedOnHost) {
    EXPECT_THAT(failure, HasSubstr("\"a\" was moved or replaced by another program"));
    EXPECT_THAT(failure, HasSubstr("Nothing was restored."));
    EXPECT_FALSE(fs::exists(moved + "\\planted.vbs"));
  } else {
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadBytes(chosen + "\\Recycler\\a\\planted.vbs"), "WScript.Echo 1");
  }
  EXPECT_TRUE(fs::is_empty(outside));
  // Wine follows a link the host made, so only the host removes it.
  if (swappedOnHost) {
    StartOnHost("rm '" + HostPathUnderWine(hostLink) + "'");
    for (int wait = 0; wait < 100 && fs::exists(fs::symlink_status(hostLink)); ++wait) Sleep(100);
  }
}

}  // namespace
}  // namespace dw::keep
