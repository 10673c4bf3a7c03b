/*
 * Exercises the Linux start-up and settings code against files in throwaway folders: how a command
 * is quoted for a desktop entry, where start-up entries are written, read and removed, and how
 * settings are kept in INI files. Most start-up tests go through AddToStartup and
 * RemoveFromStartup with an XdgAutostartRegistry whose two folders lie under a TempFolder, then
 * look at the disk. The root test builds its registry in a child process, so that the places come
 * from a chosen environment. The failure cases aim at /proc, where even root cannot make a folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "desktop/startup_entry.h"
#include "fakes/fake_application_info.h"
#include "platform/linux/qt_settings_store.h"
#include "platform/linux/unprivileged_child.h"
#include "platform/linux/xdg_autostart_registry.h"
#include "platform/platform_error.h"

namespace dw::platform::linux_backend {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string. The pointer
    // it returns is into that string, and path_ takes a copy before the string goes away.
    std::string pattern = (fs::temp_directory_path() / "dw-startup-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // The overloads with an error code do not throw on a file system error, which would end the
    // program if it left a destructor.
    std::error_code ignored;
    // Entries cannot be removed from a folder its owner may not write, so the owner's rights on
    // the top folder are put back before the deletion.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, so a missing entry shows up as a failed
// search in the text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two layers of escaping add up here. Quoting the argument puts one backslash before a dollar,
// quote, backtick or backslash, and the string value of the entry then doubles each backslash. So
// $ ends up with two in front, a single backslash becomes four, and % is doubled because it starts
// a field code. The second case arrives already quoted and must not be quoted again.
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
  // Built from paths inside temp, so it has to be declared after it. The constructor below makes
  // only the machine-wide folder; the user's one does not exist until an entry is added.
  XdgAutostartRegistry registry{temp / "etc-xdg/autostart", temp / "home-config/autostart"};
  fakes::FakeApplicationInfo app;

  XdgAutostartTest() {
    fs::create_directories(temp / "etc-xdg/autostart");
    // The space in the path makes the quotes in the Exec line matter.
    app.programFile = "/opt/quillane/my apps/drivewarden";
    app.folder = "/opt/quillane/my apps";
  }
};

// The machine-wide folder is writable here, as /etc/xdg/autostart is for root: still the entry
// is the user's own.
TEST_F(XdgAutostartTest, AddWritesTheUsersEntryAndNeverTheMachineWide) {
  desktop::AddToStartup(registry, app);
  const std::string entry = temp / "home-config/autostart/drivewarden.desktop";
  const std::string text = ReadFile(entry);
  // Type has to follow the group header directly; the search spans the line break to check that.
  EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=\"/opt/quillane/my apps/drivewarden\"\n"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(temp / "etc-xdg/autostart"));

  desktop::RemoveFromStartup(registry, app);
  EXPECT_FALSE(fs::exists(entry));
  desktop::RemoveFromStartup(registry, app);  // nothing there: quiet
}

// An entry an older version put in the machine-wide folder is read, never removed: taking the
// option off removes the user's entry and says where the other one is.
TEST_F(XdgAutostartTest, AMachineWideEntryIsOnlyReadAndNamedWhenItStays) {
  const std::string machineEntry = temp / "etc-xdg/autostart/drivewarden.desktop";
  { std::ofstream(machineEntry) << "[Desktop Entry]\n"; }
  desktop::AddToStartup(registry, app);
  try {
    desktop::RemoveFromStartup(registry, app);
    // FAIL returns from the test when no exception came, so the checks after the catch run only
    // once the failure was reported.
    FAIL() << "no failure";
  } catch (const PlatformError& e) {
    EXPECT_NE(std::string(e.what()).find(temp / "etc-xdg/autostart"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(fs::exists(machineEntry));
  // The user's entry is gone although the call threw: the complaint about the other entry must not
  // stop the removal.
  EXPECT_FALSE(fs::exists(temp / "home-config/autostart/drivewarden.desktop"));
}

// Root, as a user finds it after `sudo -i` or on a console: the places come from its own
// environment, the machine-wide folder named by XDG_CONFIG_DIRS stays untouched even though root
// may write it, and relative values are ignored.
TEST(XdgAutostartAsRootTest, TheEntryGoesToTheConfigHomeOfTheEnvironment) {
  TempFolder temp;
  fs::create_directories(temp / "etc-xdg/autostart");
  fakes::FakeApplicationInfo app;
  app.programFile = "/usr/bin/drivewarden";
  app.folder = "/usr/bin";
  // The child changes its own copy of the environment, so neither call affects the other or the
  // test process. Files it writes stay on the disk for the checks below, and an exception comes
  // back as text that the comparison then prints.
  const auto addIn = [&](const std::map<std::string, std::string>& environment) {
    return dw::testing::InChildProcess(environment, [&] {
      XdgAutostartRegistry registry;
      desktop::AddToStartup(registry, app);
      return registry.UserFolder();
    });
  };
  EXPECT_EQ(addIn({{"HOME", temp / "home"},
                   {"XDG_CONFIG_HOME", temp / "config"},
                   {"XDG_CONFIG_DIRS", temp / "etc-xdg"}}),
            temp / "config/autostart");
  EXPECT_TRUE(fs::exists(temp / "config/autostart/drivewarden.desktop"));
  // A relative XDG_CONFIG_HOME counts as unset, so the folder falls back to .config under HOME.
  EXPECT_EQ(addIn({{"HOME", temp / "home"},
                   {"XDG_CONFIG_HOME", "relative"},
                   {"XDG_CONFIG_DIRS", temp / "etc-xdg"}}),
            temp / "home/.config/autostart");
  EXPECT_TRUE(fs::exists(temp / "home/.config/autostart/drivewarden.desktop"));
  EXPECT_TRUE(fs::is_empty(temp / "etc-xdg/autostart"));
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
  EXPECT_EQ(registry.OpenKey(reg::kHkeyCurrentUser, "SOFTWARE\\Other", reg::kAccess, key), 2);
  ASSERT_EQ(
      registry.OpenKey(reg::kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                       reg::kAccess, key),
      0);
  // Joined to the user's folder, this name would give home-config/escape.desktop, one level above
  // autostart. The check after CloseKey looks for exactly that file.
  EXPECT_NE(registry.SetValue(key, "../escape", reg::kRegSz, "/bin/true"), 0);
  // Only the value type is at fault here, as the name is a plain one.
  EXPECT_NE(registry.SetValue(key, "dword", reg::kRegDword, std::string(4, '\0')), 0);
  EXPECT_EQ(registry.CloseKey(key), 0);
  EXPECT_FALSE(fs::exists(temp / "home-config/escape.desktop"));
  // The machine-wide key opens for reading only.
  EXPECT_NE(
      registry.OpenKey(reg::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                       reg::kAccess, key),
      0);
  ASSERT_EQ(
      registry.OpenKey(reg::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                       reg::kQueryValue, key),
      0);
  EXPECT_EQ(registry.CloseKey(key), 0);
}

TEST(QtSettingsStoreTest, KeepsTextsPerApplicationAndSectionAcrossInstances) {
  TempFolder temp;
  QtSettingsStore store(temp / "config");
  EXPECT_EQ(store.Read("Quillane", "Corvantis Drive Warden Kit", "Inserted", "On"), "On");
  store.Write("Quillane", "Corvantis Drive Warden Kit", "Windows Startup", "Off");
  // QSettings splits an unquoted INI value at commas, so this text shows that the value comes back
  // whole and not as a list.
  store.Write("Quillane", "Corvantis Drive Warden Kit", "FlashDrive", "DATA, 2 (F:)");
  store.Write("Quillane", "Corvantis Drive Warden Kit", "Minimized", "");

  // The first store is still alive, so what it wrote must be readable without waiting for its
  // destructor.
  QtSettingsStore again(temp / "config");
  EXPECT_EQ(again.Read("Quillane", "Corvantis Drive Warden Kit", "Windows Startup", "On"), "Off");
  EXPECT_EQ(again.Read("Quillane", "Corvantis Drive Warden Kit", "FlashDrive", ""), "DATA, 2 (F:)");
  // A stored empty text differs from a missing key: the default "x" must not come back.
  EXPECT_EQ(again.Read("Quillane", "Corvantis Drive Warden Kit", "Minimized", "x"), "");
  EXPECT_EQ(again.Read("Quillane", "Other", "Windows Startup", "dflt"), "dflt");
  EXPECT_TRUE(fs::exists(temp / "config/Quillane/Corvantis Drive Warden Kit.ini"));
}

// Start-up writes back the options it read; the same value again must not rewrite the file.
TEST(QtSettingsStoreTest, OnlyAChangedValueRewritesTheFile) {
  TempFolder temp;
  QtSettingsStore store(temp / "config");
  const fs::path file = temp / "config/Quillane/S.ini";
  // A rewrite puts a new file in place of the old one, which changes the inode number. An
  // unchanged number therefore means the file was left alone, which a coarse modification time
  // could not prove.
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
