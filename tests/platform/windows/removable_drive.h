#pragma once

#include <cstdint>
#include <string>

namespace dw::platform::windows::testing {

// The drives that prepare_drives.sh maps: R: removable without a label (the tests write to it),
// S: removable labelled DATA, T: removable and never ready.
inline constexpr const char* kDrive = "R:";
inline constexpr const char* kLabelledDrive = "S:";
inline constexpr const char* kMissingDrive = "T:";

// Empty text when R: is a ready removable drive; otherwise why not, for GTEST_SKIP.
std::string WhyDriveUnavailable();

// Empties R: through plain Win32 calls, so each test starts from nothing.
void EmptyDrive();

// Fixture builders, written with plain Win32 calls rather than the backend under test.
void MakeFolder(const std::string& path, std::uint32_t attributes = 0);
void MakeFile(const std::string& path, std::uint32_t attributes = 0,
              const std::string& bytes = "x");
bool Exists(const std::string& path);

// The host (Linux) folder that prepare_drives.sh maps the drives from ("" when not run through
// CTest), and the Windows path Wine gives a host path.
std::string HostDrives();
std::string WindowsPathOf(const std::string& hostPath);
// Runs a shell script on the host, as Wine starts host programs, and waits for it; false when
// it could not run or failed. Fixtures Wine cannot make itself (links, names with "\", a drive
// letter turned to another folder) are made this way.
bool RunOnHost(const std::string& script);
std::uint32_t RawAttributes(const std::string& path);
std::string RawBytes(const std::string& path);

}  // namespace dw::platform::windows::testing
