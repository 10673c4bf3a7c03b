/*
 * Checks how a start-up entry is derived from the program's own path, how it is written to and
 * removed from the registry, and how single values are encoded by type. The registration tests
 * share a recording registry, held in memory, and an application record that supplies the path. A
 * test seeds or restricts that registry, adds or removes the entry, and compares what the user's
 * and the machine's run keys hold afterwards. The last test calls the value writer and deleter
 * directly, where a missing key or value comes back as a status code and malformed text as an
 * exception.
 */
#include "desktop/startup_entry.h"

#include <gtest/gtest.h>

#include "desktop/reg_stuff.h"
#include "fakes/fake_application_info.h"
#include "fakes/recording_registry.h"
#include "platform/platform_error.h"

namespace dw::desktop {
namespace {

namespace reg = platform::reg;
using Value = fakes::RecordingRegistry::Value;
using Values = std::map<std::string, Value>;

TEST(StartupEntryTest, EntryIsNamedAfterOwnFileAndQuotedWhenPathHasBlanks) {
  struct Case {
    std::string programFile, name, command;
  } cases[] = {
      {"C:\\App\\scan.exe", "scan.exe", "C:\\App\\scan.exe"},
      {"D:\\scan.exe", "scan.exe", "D:\\scan.exe"},
      {"C:\\Program Files\\Quillane\\dw.exe", "dw.exe", "\"C:\\Program Files\\Quillane\\dw.exe\""},
      {"/opt/quillane/bin/drivewarden", "drivewarden", "/opt/quillane/bin/drivewarden"},
      {"/home/u/my apps/drivewarden", "drivewarden", "\"/home/u/my apps/drivewarden\""},
  };
  // The name is the part after the last separator, backslash or slash, and it stays unquoted.
  // Quotes go round the command only when the path holds a blank; without them Windows could end
  // the program name at the first blank and take the rest as arguments.
  for (const auto& c : cases) {
    const StartupEntry entry = StartupEntryFor(c.programFile);
    EXPECT_EQ(entry.valueName, c.name) << c.programFile;
    EXPECT_EQ(entry.command, c.command) << c.programFile;
  }
}

class StartupRegistrationTest : public ::testing::Test {
 protected:
  fakes::RecordingRegistry registry;
  fakes::FakeApplicationInfo app;
  // Both helpers read the same key path under different roots, so an entry written to the wrong
  // root shows up at once.
  Values Machine() const { return registry.ValuesOf(reg::kHkeyLocalMachine, kRunKey); }
  Values User() const { return registry.ValuesOf(reg::kHkeyCurrentUser, kRunKey); }
};

// The machine-wide place is never written, even where it could be: any user may take the
// option, and a standard user may not write there.
TEST_F(StartupRegistrationTest, AddWritesTheUsersRunValueOnlyAndClosesKey) {
  app.programFile = "C:\\Program Files\\App\\drivewarden.exe";
  AddToStartup(registry, app);
  EXPECT_EQ(
      User(),
      (Values{{"drivewarden.exe", {reg::kRegSz, "\"C:\\Program Files\\App\\drivewarden.exe\""}}}));
  EXPECT_TRUE(Machine().empty());
  EXPECT_EQ(registry.calls.front(),
            "open 80000001 SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN\\ 63");
  // Zero open keys means that whatever was opened was also closed; a leaked handle would leave the
  // count above zero.
  EXPECT_EQ(registry.OpenKeys(), 0);
}

TEST_F(StartupRegistrationTest, AddFailsWhenTheUsersPlaceCannotBeWritten) {
  registry.readOnlyRoots = {reg::kHkeyCurrentUser};
  try {
    AddToStartup(registry, app);
    // FAIL returns from the test, so the checks after the catch block run only when the exception
    // really came.
    FAIL() << "no failure";
  } catch (const platform::PlatformError& e) {
    EXPECT_STREQ(e.what(), "Access is denied.");
  }
  EXPECT_TRUE(Machine().empty());
  EXPECT_EQ(registry.OpenKeys(), 0);
}

TEST_F(StartupRegistrationTest, RemoveClearsTheUsersValueAndLeavesOtherValues) {
  // The second value is there to show that one value is deleted and not the whole key.
  registry.keys[reg::kHkeyCurrentUser][kRunKey] = {{"drivewarden.exe", {1, "x"}},
                                                   {"other.exe", {1, "y"}}};
  RemoveFromStartup(registry, app);
  EXPECT_EQ(User(), (Values{{"other.exe", {1, "y"}}}));
  RemoveFromStartup(registry, app);  // nothing left: quiet
}

// An older version's machine-wide entry is only read: taking the option off removes the user's
// entry and names the other one, which is left as it is.
TEST_F(StartupRegistrationTest, AMachineWideEntryIsReadNeverChangedAndNamed) {
  registry.keys[reg::kHkeyLocalMachine][kRunKey] = {{"drivewarden.exe", {1, "x"}}};
  registry.keys[reg::kHkeyCurrentUser][kRunKey] = {{"drivewarden.exe", {1, "x"}}};
  try {
    RemoveFromStartup(registry, app);
    FAIL() << "no failure";
  } catch (const platform::PlatformError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("\"drivewarden.exe\""), std::string::npos) << text;
    EXPECT_NE(text.find("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
              std::string::npos)
        << text;
  }
  // The user's entry is already gone when the exception is raised, so a caller must not read the
  // failure as "nothing changed".
  EXPECT_TRUE(User().empty());
  EXPECT_EQ(Machine().size(), 1u);
  // Opening the machine key for reading is allowed. What is ruled out is an open with 63, the
  // access number seen when the user's entry is written.
  for (const std::string& call : registry.calls) {
    EXPECT_EQ(call.find("open 80000002 SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN\\ 63"),
              std::string::npos)
        << call;
  }
}

TEST_F(StartupRegistrationTest, RemoveFailsWhenTheUsersEntryStays) {
  registry.keys[reg::kHkeyCurrentUser][kRunKey] = {{"drivewarden.exe", {1, "x"}}};
  registry.readOnlyRoots = {reg::kHkeyCurrentUser};
  EXPECT_THROW(RemoveFromStartup(registry, app), platform::PlatformError);
  EXPECT_EQ(User().size(), 1u);
}

TEST(RegStuffTest, ValueDataByType) {
  fakes::RecordingRegistry registry;
  registry.AddKey(reg::kHkeyCurrentUser, "Software\\Test");
  auto write = [&](const std::string& name, const RegistryValue& value, std::uint32_t type) {
    return WriteRegistryValue(registry, reg::kHkeyCurrentUser, "Software\\Test", name, value, type);
  };
  EXPECT_EQ(write("text", std::string("abc"), reg::kRegSz), 0);
  EXPECT_EQ(write("number", std::int32_t{-2}, reg::kRegDword), 0);
  // The text is parsed as a number: 258 is 0x0102, stored lowest byte first as 02 01 00 00. In the
  // same way -2 above becomes FE FF FF FF.
  EXPECT_EQ(write("numeric text", std::string("258"), reg::kRegDword), 0);
  EXPECT_EQ(write("binary", std::string("abc"), 3), 0);  // not handled: nothing written
  // The whole text has to be a number, so "12x" is refused and not cut down to 12.
  EXPECT_THROW(write("bad", std::string("12x"), reg::kRegDword), std::invalid_argument);
  EXPECT_EQ(registry.OpenKeys(), 0);  // the key is closed after a failure too

  // Comparing the whole map also proves that "binary" and "bad" left no value behind. The explicit
  // length of 4 is needed because a plain literal would end at its first zero byte.
  EXPECT_EQ(registry.ValuesOf(reg::kHkeyCurrentUser, "Software\\Test"),
            (Values{{"text", {reg::kRegSz, "abc"}},
                    {"number", {reg::kRegDword, std::string("\xFE\xFF\xFF\xFF", 4)}},
                    {"numeric text", {reg::kRegDword, std::string("\x02\x01\x00\x00", 4)}}}));
  EXPECT_EQ(write("x", std::string("abc"), 1), 0);
  // A missing key is reported and not created. The missing value below gives the same code, so the
  // code alone does not tell which of the two was absent.
  EXPECT_EQ(WriteRegistryValue(registry, reg::kHkeyCurrentUser, "Software\\Absent", "x",
                               std::string("y"), reg::kRegSz),
            reg::kFileNotFound);
  EXPECT_EQ(DeleteRegistryValue(registry, reg::kHkeyCurrentUser, "Software\\Test", "absent"),
            reg::kFileNotFound);
}

}  // namespace
}  // namespace dw::desktop
