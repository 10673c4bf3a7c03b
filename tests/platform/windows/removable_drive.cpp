/*
 * Builds, empties and inspects the entries the drive tests work on, and runs shell scripts on the
 * Wine host. Paths arrive as UTF-8 and go through W to the wide Win32 calls. The builders and
 * RawBytes throw when an entry cannot be made or opened, while Wipe goes on past failures and
 * Exists and RawAttributes turn them into a return value. RunOnHost rests on the others: it writes
 * its script with MakeFile into the folder HostDrives names, then polls with Exists for a marker
 * file.
 */
#include "removable_drive.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/windows/text_encoding.h"

namespace dw::platform::windows::testing {

namespace {

std::wstring W(const std::string& s) {
  return Utf8ToWide(s);
}

// The error number is read here, so no other Win32 call may come between the one being judged and
// this check.
void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + " failed, error " + std::to_string(GetLastError()));
}

// The folder must end with a backslash, since the pattern and the names are appended directly:
// "R:\" gives "R:\*".
void Wipe(const std::wstring& folder) {
  WIN32_FIND_DATAW data{};
  HANDLE h = FindFirstFileW((folder + L"*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  // The listing is collected and its search handle closed before anything is deleted, so deletions
  // cannot disturb the search and no open handle keeps the folder from being removed.
  std::vector<WIN32_FIND_DATAW> entries;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") entries.push_back(data);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  for (const WIN32_FIND_DATAW& e : entries) {
    const std::wstring path = folder + e.cFileName;
    // A read-only attribute would make both removal calls below refuse the entry.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // A folder that is a reparse point is removed as a link; descending into it would empty the
      // folder it points at.
      if ((e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) Wipe(path + L"\\");
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  }
}

}  // namespace

std::string WhyDriveUnavailable() {
  if (GetDriveTypeW(L"R:\\") != DRIVE_REMOVABLE) {
    return "R: is not a removable drive; prepare_drives.sh maps it (run the tests through CTest)";
  }
  if (!GetVolumeInformationW(L"R:\\", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0)) {
    return "R: is not ready";
  }
  return {};
}

void EmptyDrive() {
  Wipe(L"R:\\");
}

void MakeFolder(const std::string& path, std::uint32_t attributes) {
  Check(CreateDirectoryW(W(path).c_str(), nullptr) != FALSE, "CreateDirectory " + path);
  if (attributes != 0) {
    Check(SetFileAttributesW(W(path).c_str(), attributes) != FALSE, "SetFileAttributes " + path);
  }
}

void MakeFile(const std::string& path, std::uint32_t attributes, const std::string& bytes) {
  HANDLE h = CreateFileW(W(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(h != INVALID_HANDLE_VALUE, "CreateFile " + path);
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  // Attributes come last, once the bytes are written and the handle is closed.
  if (attributes != 0) {
    Check(SetFileAttributesW(W(path).c_str(), attributes) != FALSE, "SetFileAttributes " + path);
  }
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set, so masking the result
// does not reveal the absence.
std::uint32_t RawAttributes(const std::string& path) {
  return GetFileAttributesW(W(path).c_str());
}

std::string RawBytes(const std::string& path) {
  HANDLE h = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  Check(h != INVALID_HANDLE_VALUE, "CreateFile " + path);
  // One read takes at most 65,536 bytes; the buffer then shrinks to the count actually read.
  std::string bytes(1 << 16, '\0');
  DWORD read = 0;
  ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(h);
  bytes.resize(read);
  return bytes;
}

std::string HostDrives() {
  const char* drives = std::getenv("DW_TEST_DRIVES");
  return drives != nullptr ? drives : "";
}

std::string WindowsPathOf(const std::string& hostPath) {
  std::string path = "Z:" + hostPath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

bool RunOnHost(const std::string& script) {
  const std::string base = HostDrives();
  if (base.empty()) return false;
  const std::string done = base + "/host-done";
  // A marker left by an earlier run would pass for the end of this one.
  DeleteFileW(W(WindowsPathOf(done)).c_str());
  // The script goes through a file, which spares quoting it on a command line. Wine gives no
  // exit status of a host program, so a marker tells that the script ran to its end.
  MakeFile(WindowsPathOf(base + "/host-script.sh"), 0,
           "set -eu\n" + script + "\ntouch '" + done + "'\n");
  // CreateProcessW may write into its command line, so it gets a mutable string.
  std::wstring command = W("/bin/sh " + base + "/host-script.sh");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  // At most 1,500 polls of 20 ms, or about 30 seconds. Under "set -e" a failing script stops
  // before it touches the marker, so a failure uses up the whole wait.
  for (int waited = 0; waited < 30000; waited += 20) {
    if (Exists(WindowsPathOf(done))) return true;
    Sleep(20);
  }
  return false;
}

}  // namespace dw::platform::windows::testing
