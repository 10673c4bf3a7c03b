#include "platform/windows/windows_file_system.h"

#include <windows.h>
// <windows.h> maps DeleteFile to DeleteFileA; the interface's method keeps its own name.
#undef DeleteFile

#include <algorithm>
#include <memory>

#include "platform/windows/entry_access.h"
#include "platform/windows/long_path.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/windows_opened_root.h"

namespace dw::platform::windows {

namespace {

struct FindCloser {
  void operator()(HANDLE h) const { FindClose(h); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L':')) return folder + name;
  return folder + L'\\' + name;
}

// Every entry matching `pattern`, "." and ".." left out, taken whole before anyone acts on it.
std::vector<RawEntry> Find(const std::wstring& pattern) {
  std::vector<RawEntry> entries;
  WIN32_FIND_DATAW data{};
  HANDLE raw = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (raw == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // An empty drive root has not even "." to list.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return entries;
    ThrowError(error);
  }
  FindHandle handle(raw);
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") entries.push_back({name, data.dwFileAttributes});
  } while (FindNextFileW(handle.get(), &data));
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) ThrowError(error);
  return entries;
}

std::vector<FolderEntry> List(const std::string& folder, bool folders) {
  std::vector<FolderEntry> result;
  for (const RawEntry& entry : Find(Join(ToWin32Path(folder), L"*"))) {
    if (((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folders) continue;
    result.push_back({WideToUtf8(entry.name), entry.attributes, {}});
  }
  return result;
}

DWORD Attributes(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  return attributes;
}

// Writes the attribute word of the entry itself. A reparse point is opened as itself, so a link
// named like a threat never passes the change on to a folder it points at, maybe off the drive.
void WriteAttributes(const std::wstring& path, DWORD current, DWORD value) {
  // The directory and link bits are not settable; an empty word is spelled NORMAL, as 0 would
  // mean "leave unchanged" to the handle call.
  value &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  if (value == 0) value = FILE_ATTRIBUTE_NORMAL;
  if ((current & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    if (!SetFileAttributesW(path.c_str(), value)) ThrowLastError();
    return;
  }
  HANDLE raw = CreateFileW(
      path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (raw == INVALID_HANDLE_VALUE) ThrowLastError();
  FileHandle link(raw);
  // Some systems (Wine with a host link) follow the link all the same. Then the link keeps its
  // attributes rather than pass them on: removing it works on the link as itself anyway.
  FILE_ATTRIBUTE_TAG_INFO opened{};
  if (!GetFileInformationByHandleEx(link.get(), FileAttributeTagInfo, &opened, sizeof opened)) {
    ThrowLastError();
  }
  if ((opened.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return;
  FILE_BASIC_INFO info{};  // zero times stay as they are
  info.FileAttributes = value;
  if (!SetFileInformationByHandle(link.get(), FileBasicInfo, &info, sizeof info)) {
    ThrowLastError();
  }
}

// The folder holding `path` and the entry's own name in it, for the removals that take a path.
FolderPlace ParentOf(const std::wstring& path, std::wstring& name) {
  const std::size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring::npos || slash + 1 == path.size()) {
    throw PlatformError(DisplayPath(path) + " names no entry of a folder.");
  }
  name = path.substr(slash + 1);
  FolderPlace parent;
  OpenFolderByPath(path.substr(0, slash + 1), parent);
  return parent;
}

WIN32_FILE_ATTRIBUTE_DATA AttributeData(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(ToWin32Path(path).c_str(), GetFileExInfoStandard, &data)) {
    ThrowLastError();
  }
  return data;
}

bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?<>\"") != name.npos;
}

}  // namespace

std::unique_ptr<OpenedRoot> WindowsFileSystem::OpenRoot(const std::string& root) {
  return std::make_unique<WindowsOpenedRoot>(root);
}

std::vector<FolderEntry> WindowsFileSystem::ListSubfolders(const std::string& folder) {
  return List(folder, true);
}

std::vector<FolderEntry> WindowsFileSystem::ListFiles(const std::string& folder) {
  return List(folder, false);
}

std::uint32_t WindowsFileSystem::GetAttributes(const std::string& path) {
  return Attributes(ToWin32Path(path));
}

void WindowsFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) {
  const std::wstring wide = ToWin32Path(path);
  // GetFileAttributesW reports a link's own word, never its target's.
  WriteAttributes(wide, Attributes(wide), attributes);
}

std::vector<std::string> WindowsFileSystem::FindFiles(const std::string& folder,
                                                      const std::string& name) {
  std::vector<std::string> found;
  if (name.empty() || HasWildcard(name)) return found;
  const std::wstring wanted = Utf8ToWide(name);
  // The whole listing rather than a search pattern: a pattern may also match short 8.3 names,
  // and a drive that keeps letter case (a host folder under Wine) may hold several spellings.
  for (const RawEntry& entry : Find(Join(ToWin32Path(folder), L"*"))) {
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (CompareStringOrdinal(entry.name.c_str(), -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL) {
      found.push_back(WideToUtf8(entry.name));
    }
  }
  return found;
}

// Removals go through the entry's folder and its own name, so that a link is removed as itself
// and never through to what it points at.
void WindowsFileSystem::RemoveFile(const std::string& path) {
  const std::wstring wide = ToWin32Path(path);
  Attributes(wide);  // a missing entry fails with the system's own text
  std::wstring name;
  const FolderPlace parent = ParentOf(wide, name);
  RemoveEntry(parent, name);
}

void WindowsFileSystem::RemoveFolderTree(const std::string& path) {
  const std::wstring wide = ToWin32Path(path);
  const DWORD attributes = Attributes(wide);
  std::wstring name;
  const FolderPlace parent = ParentOf(wide, name);
  RemoveTree(parent, name, attributes);
}

void WindowsFileSystem::DeleteFile(const std::string& path) {
  if (!DeleteFileW(ToWin32Path(path).c_str())) ThrowLastError();
}

std::int64_t WindowsFileSystem::LastWriteTime(const std::string& path) {
  const FILETIME t = AttributeData(path).ftLastWriteTime;
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  // FILETIME counts 100 ns from 1601-01-01.
  constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;
  constexpr std::int64_t kTicksPerSecond = 10000000LL;
  const std::int64_t since = ticks - kUnixEpochTicks;
  return since >= 0 ? since / kTicksPerSecond : -((-since + kTicksPerSecond - 1) / kTicksPerSecond);
}

std::int64_t WindowsFileSystem::FileLength(const std::string& path) {
  const WIN32_FILE_ATTRIBUTE_DATA data = AttributeData(path);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                   data.nFileSizeLow);
}

std::string WindowsFileSystem::ReadWholeText(const std::string& path) {
  HANDLE raw = CreateFileW(ToWin32Path(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) ThrowLastError();
  FileHandle file(raw);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) ThrowLastError();
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  return CodePageToUtf8(bytes, codePage_);
}

void WindowsFileSystem::AppendText(const std::string& path, const std::string& text) {
  const std::string bytes = Utf8ToCodePage(text, codePage_);
  HANDLE raw = CreateFileW(ToWin32Path(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) ThrowLastError();
  FileHandle file(raw);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr)) ThrowLastError();
    done += written;
  }
}

void WindowsFileSystem::AppendLine(const std::string& path, const std::string& line) {
  const std::string bytes = Utf8ToCodePage(line + "\r\n", codePage_);
  HANDLE raw = CreateFileW(ToWin32Path(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) ThrowLastError();
  FileHandle file(raw);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) ThrowLastError();
  std::string text;
  if (size.QuadPart > 0) {
    // CR and LF are the same single bytes in every ANSI code page.
    char tail[2] = {};
    const DWORD want = size.QuadPart >= 2 ? 2 : 1;
    LARGE_INTEGER at{};
    at.QuadPart = size.QuadPart - want;
    DWORD read = 0;
    if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) ||
        !ReadFile(file.get(), tail, want, &read, nullptr)) {
      ThrowLastError();
    }
    if (read != want || want < 2 || tail[0] != '\r' || tail[1] != '\n') text = "\r\n";
  }
  text += bytes;
  if (!SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN)) ThrowLastError();
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
    const BOOL ok = WriteFile(file.get(), text.data() + done, chunk, &written, nullptr);
    done += written;
    if (!ok || written == 0) {
      const DWORD error = ok ? ERROR_DISK_FULL : GetLastError();
      // Take back what did get written; the file is as it was before.
      if (!SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get())) {
        ThrowLastError();
      }
      ThrowError(error);
    }
  }
}

}  // namespace dw::platform::windows
