/*
 * Checks the registry wrapper and the settings store against the real registry, writing through
 * the class under test and reading back with plain Win32 calls, so a fault shared by its own write
 * and read cannot hide. The Run key tests open a key, use the returned handle and close it before
 * the raw read; the wrapper reports failures as status codes, which are compared directly. The
 * settings store takes no handle: an application and a section name the key on each call, and a
 * read carries its own default. The tests change the live registry of the account running them and
 * delete the values they write.
 */
#include "platform/windows/windows_registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/windows_settings_store.h"

namespace dw::platform::windows {
namespace {

const char* const kRunKey = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN\\";

// The stored value as raw bytes and type, read back with the plain narrow call.
struct Stored {
  LSTATUS status;
  DWORD type;
  std::string bytes;
};
// The size that comes back for text counts its closing NUL, so the expected strings append one. A
// value over 512 bytes would come back as a failed status with empty bytes, not as a cut-off
// value.
Stored ReadRaw(HKEY root, const char* key, const char* name) {
  Stored s{0, 0, std::string(512, '\0')};
  DWORD size = static_cast<DWORD>(s.bytes.size());
  s.status =
      RegGetValueA(root, key, name, RRF_RT_ANY | RRF_NOEXPAND, &s.type, s.bytes.data(), &size);
  s.bytes.resize(s.status == ERROR_SUCCESS ? size : 0);
  return s;
}

class WindowsRegistryTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(WindowsRegistryTest, RunValueIsWrittenAsAnsiTextWithItsNulAndDeleted) {
  const std::uint32_t root = GetParam();
  // The wrapper takes its own numeric root constants, while the raw read needs the matching HKEY.
  const HKEY hkey = root == reg::kHkeyLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  WindowsRegistry registry;
  RegistryKey key = 0;
  ASSERT_EQ(registry.OpenKey(root, kRunKey, reg::kAccess, key), 0);
  ASSERT_NE(key, 0u);

  const std::string data = "\"C:\\Program Files\\Kit Café\\drivewarden.exe\"";
  EXPECT_EQ(registry.SetValue(key, "drivewarden.exe", reg::kRegSz, data), 0);
  // The length is given because the literal holds NULs and would otherwise end after its first
  // byte. The four bytes are 42 in little-endian order.
  EXPECT_EQ(registry.SetValue(key, "dw-number", reg::kRegDword, std::string("\x2A\0\0\0", 4)), 0);
  EXPECT_EQ(registry.CloseKey(key), 0);

  const Stored text = ReadRaw(hkey, kRunKey, "drivewarden.exe");
  ASSERT_EQ(text.status, ERROR_SUCCESS);
  EXPECT_EQ(text.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(text.bytes, Utf8ToCodePage(data) + '\0');
  // The exact bytes hold only for this code page: é is two bytes in the UTF-8 source but the
  // single byte E9 here.
  if (GetACP() == 1252) {
    EXPECT_EQ(text.bytes,
              std::string("\"C:\\Program Files\\Kit Caf\xE9\\drivewarden.exe\"") + '\0');
  }
  const Stored number = ReadRaw(hkey, kRunKey, "dw-number");
  EXPECT_EQ(number.type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(number.bytes, std::string("\x2A\0\0\0", 4));

  ASSERT_EQ(registry.OpenKey(root, kRunKey, reg::kAccess, key), 0);
  EXPECT_EQ(registry.DeleteValue(key, "drivewarden.exe"), 0);
  EXPECT_EQ(registry.DeleteValue(key, "dw-number"), 0);
  // Deleting a value that is already gone reports its absence instead of succeeding.
  EXPECT_EQ(registry.DeleteValue(key, "drivewarden.exe"), ERROR_FILE_NOT_FOUND);
  registry.CloseKey(key);
  EXPECT_EQ(ReadRaw(hkey, kRunKey, "drivewarden.exe").status, ERROR_FILE_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(MachineAndUser, WindowsRegistryTest,
                         ::testing::Values(reg::kHkeyLocalMachine, reg::kHkeyCurrentUser));

TEST(WindowsRegistryFailureTest, AMissingKeyStaysUnopenedAndWritesToItFail) {
  WindowsRegistry registry;
  // Starts nonzero so that the zero expected below proves a failed open clears the handle.
  RegistryKey key = 12345;
  EXPECT_EQ(
      registry.OpenKey(reg::kHkeyCurrentUser, "Software\\No Such Key Here", reg::kAccess, key),
      ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, 0u);
  EXPECT_NE(registry.SetValue(key, "x", reg::kRegSz, "y"), 0);
  EXPECT_NE(registry.DeleteValue(key, "x"), 0);
}

// Removing the logon entry as a user who may not change a key must tell "nothing there" from a
// real refusal; the status text is the system's own.
TEST(WindowsRegistryFailureTest, QueryTellsPresenceThroughAKeyThatRefusesChanges) {
  WindowsRegistry registry;
  RegistryKey writable = 0;
  ASSERT_EQ(registry.OpenKey(reg::kHkeyCurrentUser, kRunKey, reg::kAccess, writable), 0);
  ASSERT_EQ(registry.SetValue(writable, "dw-present", reg::kRegSz, "x"), 0);
  registry.CloseKey(writable);

  RegistryKey readOnly = 0;
  ASSERT_EQ(registry.OpenKey(reg::kHkeyCurrentUser, kRunKey, reg::kQueryValue, readOnly), 0);
  // The value exists, so the refusal comes from the handle's query-only access. The two queries
  // that follow use that same handle to tell a present value from an absent one.
  EXPECT_EQ(registry.DeleteValue(readOnly, "dw-present"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(registry.QueryValue(readOnly, "dw-present"), reg::kSuccess);
  EXPECT_EQ(registry.QueryValue(readOnly, "dw-absent"), reg::kFileNotFound);
  registry.CloseKey(readOnly);

  EXPECT_EQ(registry.StatusText(ERROR_ACCESS_DENIED), ErrorText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(registry.StatusText(ERROR_ACCESS_DENIED).find("status"), std::string::npos);
  RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKey, "dw-present");
}

TEST(WindowsSettingsStoreTest, ValuesRoundTripUnderTheUsersSoftwareKey) {
  const std::string app = "Quillane";
  const std::string section = "Corvantis Drive Warden Kit";
  // Values left by an interrupted run would make the first read return "On" instead of the
  // default.
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quillane");
  WindowsSettingsStore store;

  EXPECT_EQ(store.Read(app, section, "Inserted", "Off"), "Off");  // no key at all yet
  store.Write(app, section, "Inserted", "On");
  store.Write(app, section, "FlashDrive", "DATA Ä (F:)");
  store.Write(app, section, "Minimized", "");
  EXPECT_EQ(store.Read(app, section, "Inserted", "Off"), "On");
  EXPECT_EQ(store.Read(app, section, "FlashDrive", ""), "DATA Ä (F:)");
  EXPECT_EQ(store.Read(app, section, "Minimized", "Off"), "");  // empty is a value, not absent
  // The section's key exists by now, so this covers a missing value, where the first read covered
  // a missing key.
  EXPECT_EQ(store.Read(app, section, "Windows Startup", "Off"), "Off");

  wchar_t raw[64] = {};
  // The size is in bytes, not characters: 128 for these 64 wide characters.
  DWORD size = sizeof raw;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Quillane\\Corvantis Drive Warden Kit",
                         L"Inserted", RRF_RT_REG_SZ, nullptr, raw, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(raw), L"On");
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quillane");
}

}  // namespace
}  // namespace dw::platform::windows
