#include "platform/windows/windows_computer_system.h"

#include <windows.h>
// After <windows.h>, whose types they use.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/platform_error.h"
#include "platform/windows/long_path.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/windows_process_list.h"
#include "platform/windows/windows_sha256.h"

namespace dw::platform::windows {

namespace {

constexpr REGSAM kView = KEY_WOW64_64KEY;

struct Key {
  HKEY h = nullptr;
  ~Key() {
    if (h != nullptr) RegCloseKey(h);
  }
};

struct File {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit File(HANDLE handle) : h(handle) {}
  ~File() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
};

HKEY RootKey(std::uint32_t root) {
  return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(static_cast<LONG>(root)));
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string text;
  if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) text = WideToUtf8(path);
  CoTaskMemFree(path);
  return text;
}

bool IsText(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ;
}

std::string DataText(DWORD type, const std::vector<BYTE>& data, DWORD size) {
  if (!IsText(type)) return std::string(reinterpret_cast<const char*>(data.data()), size);
  std::wstring wide(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
  while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
  return WideToUtf8(wide);
}

std::vector<BYTE> DataBytes(const StartupValue& value) {
  if (!IsText(value.type)) return std::vector<BYTE>(value.data.begin(), value.data.end());
  const std::wstring wide = Utf8ToWide(value.data);
  const auto* bytes = reinterpret_cast<const BYTE*>(wide.c_str());
  return std::vector<BYTE>(bytes, bytes + (wide.size() + 1) * sizeof(wchar_t));
}

void Check(LSTATUS status) {
  if (status != ERROR_SUCCESS) ThrowError(static_cast<unsigned long>(status));
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
  return folder + "\\" + name;
}

// False when the folder, or one in it, is there but cannot be listed.
bool ListFiles(const std::string& folder, bool deep, int depth, std::vector<std::string>& out) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileExW(ToWin32Path(Joined(folder, "*")).c_str(), FindExInfoBasic, &found,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  bool all = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::string path = Joined(folder, WideToUtf8(name));
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // A link to a folder is never entered; the task folder is a few levels deep at most.
      if (deep && depth < 8 && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        all = ListFiles(path, deep, depth + 1, out) && all;
      }
    } else {
      out.push_back(path);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return all;
}

File OpenForReading(const std::string& path) {
  return File(CreateFileW(ToWin32Path(path).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

}  // namespace

ComputerFolders WindowsComputerSystem::Folders() {
  ComputerFolders folders;
  folders.windows = KnownFolder(FOLDERID_Windows);
  for (const KNOWNFOLDERID* id : {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86}) {
    const std::string path = KnownFolder(*id);
    if (!path.empty()) folders.programFiles.push_back(path);
  }
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD tempLength = GetTempPathW(MAX_PATH + 1, temp);
  const std::pair<const char*, std::string> places[] = {
      {"%APPDATA%", KnownFolder(FOLDERID_RoamingAppData)},
      {"%LOCALAPPDATA%", KnownFolder(FOLDERID_LocalAppData)},
      {"%TEMP%", tempLength > 0 && tempLength <= MAX_PATH ? WideToUtf8(temp) : std::string()},
      {"%PUBLIC%", KnownFolder(FOLDERID_Public)},
      {"%ProgramData%", KnownFolder(FOLDERID_ProgramData)},
      {"the user's profile", KnownFolder(FOLDERID_Profile)},
  };
  for (const auto& [name, path] : places) {
    if (!path.empty()) folders.writable.emplace_back(name, path);
  }
  folders.userStartup = KnownFolder(FOLDERID_Startup);
  folders.commonStartup = KnownFolder(FOLDERID_CommonStartup);
  if (!folders.windows.empty()) folders.tasks = folders.windows + "\\System32\\Tasks";
  const DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if ((drives & (1u << i)) == 0) continue;
    const std::string root = std::string(1, static_cast<char>('A' + i)) + ":\\";
    if (GetDriveTypeW(Utf8ToWide(root).c_str()) == DRIVE_REMOVABLE) {
      folders.removableRoots.push_back(root);
    }
  }
  return folders;
}

KeyValues WindowsComputerSystem::Values(std::uint32_t root, const std::string& keyName) {
  KeyValues values;
  Key key;
  if (RegOpenKeyExW(RootKey(root), Utf8ToWide(keyName).c_str(), 0, KEY_QUERY_VALUE | kView,
                    &key.h) != ERROR_SUCCESS) {
    return values;
  }
  values.present = true;
  Key writable;
  values.mayChange = RegOpenKeyExW(RootKey(root), Utf8ToWide(keyName).c_str(), 0,
                                   KEY_SET_VALUE | kView, &writable.h) == ERROR_SUCCESS;
  DWORD nameMax = 0, dataMax = 0;
  if (RegQueryInfoKeyW(key.h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &nameMax, &dataMax, nullptr, nullptr) != ERROR_SUCCESS) {
    return values;
  }
  std::wstring name(nameMax + 1, L'\0');
  std::vector<BYTE> data(dataMax + sizeof(wchar_t));
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LSTATUS status =
        RegEnumValueW(key.h, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS || status != ERROR_SUCCESS) break;
    values.values.push_back({root, keyName, WideToUtf8(name.substr(0, nameLength)), type,
                             DataText(type, data, dataSize)});
  }
  return values;
}

std::string WindowsComputerSystem::Expand(const std::string& text) {
  const std::wstring wide = Utf8ToWide(text);
  const DWORD size = ExpandEnvironmentStringsW(wide.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::wstring expanded(size, L'\0');
  if (ExpandEnvironmentStringsW(wide.c_str(), expanded.data(), size) == 0) return text;
  while (!expanded.empty() && expanded.back() == L'\0') expanded.pop_back();
  return WideToUtf8(expanded);
}

std::optional<std::vector<std::string>> WindowsComputerSystem::Files(const std::string& folder,
                                                                     bool folders) {
  std::vector<std::string> files;
  if (!ListFiles(folder, folders, 0, files)) return std::nullopt;
  return files;
}

std::optional<std::string> WindowsComputerSystem::ReadFile(const std::string& path,
                                                           std::size_t limit) {
  File file = OpenForReading(path);
  if (file.h == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.h, &size) || static_cast<std::uint64_t>(size.QuadPart) > limit) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!::ReadFile(file.h, bytes.data() + done, want, &read, nullptr)) return std::nullopt;
    if (read == 0) break;
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

std::optional<std::string> WindowsComputerSystem::Sha256Of(const std::string& path) {
  File file = OpenForReading(path);
  if (file.h == INVALID_HANDLE_VALUE) return std::nullopt;
  WindowsSha256 sha;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file.h, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      return std::nullopt;
    }
    if (read == 0) break;
    sha.Update(buffer.data(), read);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t b : sha.Finish()) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

bool WindowsComputerSystem::MayDelete(const std::string& path) {
  File file(CreateFileW(ToWin32Path(path).c_str(), DELETE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return file.h != INVALID_HANDLE_VALUE;
}

std::vector<RunningProgram> WindowsComputerSystem::Programs() {
  return RunningPrograms();
}

void WindowsComputerSystem::SetValue(const StartupValue& value) {
  Key key;
  Check(RegCreateKeyExW(RootKey(value.root), Utf8ToWide(value.key).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE | kView, nullptr, &key.h, nullptr));
  const std::vector<BYTE> bytes = DataBytes(value);
  Check(RegSetValueExW(key.h, Utf8ToWide(value.name).c_str(), 0, value.type, bytes.data(),
                       static_cast<DWORD>(bytes.size())));
}

void WindowsComputerSystem::DeleteValue(const StartupValue& value) {
  Key key;
  Check(RegOpenKeyExW(RootKey(value.root), Utf8ToWide(value.key).c_str(), 0, KEY_SET_VALUE | kView,
                      &key.h));
  Check(RegDeleteValueW(key.h, Utf8ToWide(value.name).c_str()));
}

std::optional<StartupValue> WindowsComputerSystem::Value(std::uint32_t root,
                                                         const std::string& keyName,
                                                         const std::string& name) {
  Key key;
  if (RegOpenKeyExW(RootKey(root), Utf8ToWide(keyName).c_str(), 0, KEY_QUERY_VALUE | kView,
                    &key.h) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const std::wstring wideName = Utf8ToWide(name);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.h, wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<BYTE> data(size + sizeof(wchar_t));
  Check(RegQueryValueExW(key.h, wideName.c_str(), nullptr, &type, data.data(), &size));
  return StartupValue{root, keyName, name, type, DataText(type, data, size)};
}

void WindowsComputerSystem::RemoveFile(const std::string& path) {
  const std::wstring wide = ToWin32Path(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  if (!::DeleteFileW(wide.c_str())) ThrowLastError();
}

void WindowsComputerSystem::WriteFile(const std::string& path, const std::string& bytes) {
  const auto slash = path.find_last_of("\\/");
  if (slash != std::string::npos) {
    // The folder that held it may have gone since: made again, as the file was there.
    const int made =
        SHCreateDirectoryExW(nullptr, Utf8ToWide(path.substr(0, slash)).c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
      ThrowError(static_cast<unsigned long>(made));
    }
  }
  File file(CreateFileW(ToWin32Path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.h == INVALID_HANDLE_VALUE) ThrowLastError();
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!::WriteFile(file.h, bytes.data() + done, want, &written, nullptr)) ThrowLastError();
    done += written;
  }
  if (!FlushFileBuffers(file.h)) ThrowLastError();
}

bool WindowsComputerSystem::Exists(const std::string& path) {
  return GetFileAttributesW(ToWin32Path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WindowsComputerSystem::EndProgram(const RunningProgram& program) {
  EndProcess(program);
}

}  // namespace dw::platform::windows
