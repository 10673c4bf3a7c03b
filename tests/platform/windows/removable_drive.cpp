#include "removable_drive.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "platform/windows/text_encoding.h"

namespace dw::platform::windows::testing {

namespace {

std::wstring W(const std::string& s) {
  return Utf8ToWide(s);
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + " failed, error " + std::to_string(GetLastError()));
}

void Wipe(const std::wstring& folder) {
  WIN32_FIND_DATAW data{};
  HANDLE h = FindFirstFileW((folder + L"*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<WIN32_FIND_DATAW> entries;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") entries.push_back(data);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  for (const WIN32_FIND_DATAW& e : entries) {
    const std::wstring path = folder + e.cFileName;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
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
  if (attributes != 0) {
    Check(SetFileAttributesW(W(path).c_str(), attributes) != FALSE, "SetFileAttributes " + path);
  }
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::uint32_t RawAttributes(const std::string& path) {
  return GetFileAttributesW(W(path).c_str());
}

std::string RawBytes(const std::string& path) {
  HANDLE h = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  Check(h != INVALID_HANDLE_VALUE, "CreateFile " + path);
  std::string bytes(1 << 16, '\0');
  DWORD read = 0;
  ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(h);
  bytes.resize(read);
  return bytes;
}

}  // namespace dw::platform::windows::testing
