// Run as root with the data and configuration folders in reach of another user: links planted
// where the program writes are never written through, and another user's folder is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/linux/linux_file_system.h"
#include "platform/linux/qt_settings_store.h"
#include "platform/linux/scan_log_location.h"
#include "platform/linux/scratch_folder.h"
#include "platform/linux/unprivileged_child.h"
#include "platform/linux/user_folders.h"
#include "platform/linux/xdg_autostart_registry.h"
#include "platform/platform_error.h"
#include "platform/registry.h"

namespace dw::platform::linux_backend {
namespace {

using dw::testing::InChildProcess;
using dw::testing::MakeFolder;
using dw::testing::MakeLink;
using dw::testing::ReadFile;
using dw::testing::ScratchFolder;
using dw::testing::WriteFile;

constexpr const char* kVictimText = "root's own secret\n";

// A file only its owner may read, which a planted link points at.
std::string Victim(const ScratchFolder& scratch) {
  const std::string victim = scratch / "victim";
  WriteFile(victim, kVictimText);
  ::chmod(victim.c_str(), 0600);
  return victim;
}

// The history appended, the older history merged through scan.log.moving, the logon entry
// written through its .tmp, the settings saved: each with a link to the victim planted under its
// name.
TEST(PlantedLinksTest, NoFileIsWrittenThroughALinkPlantedUnderItsName) {
  ScratchFolder scratch;
  const std::string victim = Victim(scratch);
  const std::string data = scratch / "data";
  const std::string history = data + "/Quillane/Corvantis Drive Warden Kit";
  MakeFolder(data);
  MakeFolder(data + "/Quillane");
  MakeFolder(history);

  MakeLink(victim, history + "/scan.log");
  LinuxFileSystem fs;
  EXPECT_THROW(fs.AppendLine(history + "/scan.log", "USB was scanned"), PlatformError);
  EXPECT_EQ(ReadFile(victim), kVictimText);
  ::unlink((history + "/scan.log").c_str());

  // An older history beside a program in a folder that is not this user's own copy.
  const std::string program = scratch / "program";
  MakeFolder(program);
  if (::geteuid() == 0) dw::testing::HandToUnprivilegedUser(program);
  WriteFile(program + "/scan.log", "older line\r\n");
  MakeLink(victim, history + "/scan.log.moving");
  const std::string place =
      InChildProcess({{"XDG_DATA_HOME", data}}, [&] { return ScanLogPath(program); });
  EXPECT_EQ(place, history + "/scan.log");
  EXPECT_EQ(ReadFile(victim), kVictimText);
  EXPECT_EQ(ReadFile(history + "/scan.log"), "older line\r\n");

  const std::string autostart = scratch / "config/autostart";
  MakeFolder(scratch / "config");
  MakeFolder(autostart);
  MakeLink(victim, autostart + "/drivewarden.desktop.tmp");
  XdgAutostartRegistry registry{scratch / "machine", autostart};
  RegistryKey key = 0;
  ASSERT_EQ(
      registry.OpenKey(reg::kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                       reg::kAccess, key),
      reg::kSuccess);
  EXPECT_EQ(registry.SetValue(key, "drivewarden", reg::kRegSz, "/usr/bin/drivewarden"),
            reg::kSuccess);
  EXPECT_EQ(ReadFile(victim), kVictimText);
  EXPECT_NE(ReadFile(autostart + "/drivewarden.desktop").find("Exec="), std::string::npos);

  MakeFolder(scratch / "config/Quillane");
  MakeLink(victim, scratch / "config/Quillane/Options.ini");
  QtSettingsStore settings(scratch / "config");
  EXPECT_THROW(settings.Write("Quillane", "Options", "Check1", "1"), PlatformError);
  EXPECT_EQ(ReadFile(victim), kVictimText);
}

// Whose folders the data and configuration folders are decides; asked in a child with the
// environment of each case.
TEST(PlantedLinksTest, AFolderThatIsNotTheRunningUsersIsRefused) {
  ScratchFolder scratch;
  const bool root = ::geteuid() == 0;
  MakeFolder(scratch / "own");
  MakeFolder(scratch / "others");
  MakeFolder(scratch / "others/.config");
  MakeFolder(scratch / "open");
  ::chmod((scratch / "open").c_str(), 0777);
  if (root) dw::testing::HandToUnprivilegedUser(scratch / "others");
  MakeLink(scratch / "others", scratch / "own-link-to-others");
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    bool refused;
  } cases[] = {
      {"own home", {{"HOME", scratch / "own"}}, false},
      {"a home not made yet", {{"HOME", scratch / "own/later"}}, false},
      {"another user's home", {{"HOME", scratch / "others"}}, root},
      {"a data folder through a link",
       {{"HOME", scratch / "own"}, {"XDG_DATA_HOME", scratch / "own-link-to-others"}},
       root},
      {"a home every user may write", {{"HOME", scratch / "open"}}, true},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> environment = c.environment;
    environment.try_emplace("XDG_DATA_HOME", "");
    environment.try_emplace("XDG_CONFIG_HOME", "");
    const std::string message = InChildProcess(environment, [] { return ForeignUserFolder(); });
    EXPECT_EQ(!message.empty(), c.refused) << c.what << ": " << message;
    if (c.refused) {
      EXPECT_NE(message.find("is not yours"), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace dw::platform::linux_backend
