#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/startup_entry.h"
#include "fakes/fake_application_info.h"
#include "platform/linux/qt_settings_store.h"
#include "platform/linux/xdg_autostart_registry.h"
#include "platform/platform_error.h"

namespace dw::platform::linux_backend {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "dw-startup-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DesktopExecTest, QuotesAndEscapesAsDesktopEntriesRequire) {
  struct Case {
    std::string command, exec;
  } cases[] = {
      {"/opt/dw/drivewarden", R"("/opt/dw/drivewarden")"},
      {"\"/home/u/my apps/drivewarden\"", R"("/home/u/my apps/drivewarden")"},
      {"/home/u/$HOME/a\"b`c", R"("/home/u/\\$HOME/a\\"b\\`c")"},
      {"/home/u/back\\slash/100%", R"("/home/u/back\\\\slash/100%%")"},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopExec(c.command), c.exec) << c.command;
}

class XdgAutostartTest : public ::testing::Test {
 protected:
  TempFolder temp;
  XdgAutostartRegistry registry{temp / "etc-xdg/autostart", temp / "home-config/autostart"};
  fakes::FakeApplicationInfo app;

  XdgAutostartTest() {
    fs::create_directories(temp / "etc-xdg/autostart");
    app.programFile = "/opt/quillane/my apps/drivewarden";
    app.folder = "/opt/quillane/my apps";
  }
};

TEST_F(XdgAutostartTest, AddWritesMachineWideEntryAndRemoveTakesItAway) {
  desktop::AddToStartup(registry, app);
  const std::string entry = temp / "etc-xdg/autostart/drivewarden.desktop";
  const std::string text = ReadFile(entry);
  EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=\"/opt/quillane/my apps/drivewarden\"\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(temp / "home-config/autostart/drivewarden.desktop"));

  desktop::RemoveFromStartup(registry, app);
  EXPECT_FALSE(fs::exists(entry));
  desktop::RemoveFromStartup(registry, app);  // nothing there: quiet
}

TEST_F(XdgAutostartTest, FallsBackToUserFolderWhenSystemFolderCannotBeWritten) {
  // A folder nobody can write, even root: the usual case of a user without rights.
  XdgAutostartRegistry userOnly("/proc/no-such/autostart", temp / "home-config/autostart");
  desktop::AddToStartup(userOnly, app);
  const std::string entry = temp / "home-config/autostart/drivewarden.desktop";
  EXPECT_TRUE(fs::exists(entry));
  desktop::RemoveFromStartup(userOnly, app);
  EXPECT_FALSE(fs::exists(entry));
}

TEST_F(XdgAutostartTest, NeitherPlaceWritableIsAFailure) {
  XdgAutostartRegistry nowhere("/proc/no-such/autostart", "/proc/also-not/autostart");
  try {
    desktop::AddToStartup(nowhere, app);
    FAIL() << "no failure";
  } catch (const PlatformError& e) {
    EXPECT_STRNE(e.what(), "");
  }
}

TEST_F(XdgAutostartTest, OnlyTheRunKeyAndPlainNamesAreOpen) {
  RegistryKey key = 0;
  EXPECT_EQ(registry.OpenKey(reg::kHkeyLocalMachine, "SOFTWARE\\Other", reg::kAccess, key), 2);
  ASSERT_EQ(
      registry.OpenKey(reg::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                       reg::kAccess, key),
      0);
  EXPECT_NE(registry.SetValue(key, "../escape", reg::kRegSz, "/bin/true"), 0);
  EXPECT_NE(registry.SetValue(key, "dword", reg::kRegDword, std::string(4, '\0')), 0);
  EXPECT_EQ(registry.CloseKey(key), 0);
  EXPECT_FALSE(fs::exists(temp / "etc-xdg/escape.desktop"));
}

TEST(QtSettingsStoreTest, KeepsTextsPerApplicationAndSectionAcrossInstances) {
  TempFolder temp;
  QtSettingsStore store(temp / "config");
  EXPECT_EQ(store.Read("Quillane", "Corvantis Drive Warden Kit", "Inserted", "On"), "On");
  store.Write("Quillane", "Corvantis Drive Warden Kit", "Windows Startup", "Off");
  store.Write("Quillane", "Corvantis Drive Warden Kit", "FlashDrive", "DATA, 2 (F:)");
  store.Write("Quillane", "Corvantis Drive Warden Kit", "Minimized", "");

  QtSettingsStore again(temp / "config");
  EXPECT_EQ(again.Read("Quillane", "Corvantis Drive Warden Kit", "Windows Startup", "On"), "Off");
  EXPECT_EQ(again.Read("Quillane", "Corvantis Drive Warden Kit", "FlashDrive", ""), "DATA, 2 (F:)");
  EXPECT_EQ(again.Read("Quillane", "Corvantis Drive Warden Kit", "Minimized", "x"), "");
  EXPECT_EQ(again.Read("Quillane", "Other", "Windows Startup", "dflt"), "dflt");
  EXPECT_TRUE(fs::exists(temp / "config/Quillane/Corvantis Drive Warden Kit.ini"));
}

// Start-up writes back the options it read; the same value again must not rewrite the file.
TEST(QtSettingsStoreTest, OnlyAChangedValueRewritesTheFile) {
  TempFolder temp;
  QtSettingsStore store(temp / "config");
  const fs::path file = temp / "config/Quillane/S.ini";
  const auto inode = [&file] {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_ino;
  };
  store.Write("Quillane", "S", "Inserted", "On");
  const auto written = inode();
  store.Write("Quillane", "S", "Inserted", "On");
  EXPECT_EQ(inode(), written);
  store.Write("Quillane", "S", "Inserted", "Off");
  EXPECT_NE(inode(), written);
  store.Write("Quillane", "S", "Minimized", "");  // a new key, even an empty one, is written
  EXPECT_EQ(QtSettingsStore(temp / "config").Read("Quillane", "S", "Minimized", "x"), "");
  EXPECT_EQ(QtSettingsStore(temp / "config").Read("Quillane", "S", "Inserted", "On"), "Off");
}

TEST(QtSettingsStoreTest, UnwritableFolderIsAFailure) {
  QtSettingsStore store("/proc/no-such-folder");
  EXPECT_THROW(store.Write("Quillane", "S", "K", "V"), PlatformError);
}

}  // namespace
}  // namespace dw::platform::linux_backend
