/*
 * Opens, lists, changes and removes the entries of a folder through handles, so that a change
 * falls on the very entry that was checked. OpenEntry is the gate: it opens a name without
 * following links and compares the place the handle reached with the folder's finalPath plus that
 * name. A FolderPlace therefore carries two matching paths, one to open by and one as the system
 * reports it; OpenFolderByPath fills both. RemoveTree goes depth first with its own stack,
 * lengthening both paths on the way down and cutting them back on the way up.
 */
#include "platform/windows/entry_access.h"

#include <winternl.h>

#include <cstring>
#include <optional>

#include "platform/platform_error.h"
#include "platform/windows/entry_name.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

namespace {

// Sharing everything lets an entry be opened while other programs hold it, as far as their own
// sharing allows.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void SetBasicAttributes(HANDLE handle, DWORD value) {
  // An empty word is spelled NORMAL, as 0 would mean "leave unchanged".
  value &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  // A file marked only read-only (0x1) arrives here as 0 when a removal clears that bit; writing
  // NORMAL (0x80) is what makes the clearing take effect.
  if (value == 0) value = FILE_ATTRIBUTE_NORMAL;
  FILE_BASIC_INFO info{};  // zero times stay as they are
  info.FileAttributes = value;
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info)) ThrowLastError();
}

DWORD HandleAttributes(HANDLE handle) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) ThrowLastError();
  return info.FileAttributes;
}

// Wine names an entry whose name ends in dots or blanks without them, though it opened the very
// entry asked for (the long-path prefix keeps them); such ends are left out of the comparison.
bool SamePlace(const std::wstring& reached, const std::wstring& expected) {
  // Only the end of the whole path is trimmed, so dots and blanks in the names of parent folders
  // still count.
  const auto trimmed = [](const std::wstring& path) {
    const std::size_t end = path.find_last_not_of(L". ");
    return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
  };
  return CompareStringOrdinal(trimmed(reached).c_str(), -1, trimmed(expected).c_str(), -1, TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

void HandleCloser::operator()(void* handle) const {
  CloseHandle(handle);
}

std::int64_t UnixSeconds(std::int64_t ticks) {
  constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;
  constexpr std::int64_t kTicksPerSecond = 10000000LL;
  const std::int64_t since = ticks - kUnixEpochTicks;
  // Rounds towards the past on both sides of 1970: one tick before it gives -((1 + 9999999) /
  // 10000000) = -1, where plain division would give 0.
  return since >= 0 ? since / kTicksPerSecond : -((-since + kTicksPerSecond - 1) / kTicksPerSecond);
}

std::vector<RawEntry> ListOpenFolder(HANDLE folder) {
  std::vector<RawEntry> entries;
  // FILE_ID_BOTH_DIR_INFO records hold 8-byte fields.
  alignas(8) static thread_local unsigned char buffer[64 * 1024];
  // The restart class begins at the first entry even if this handle was listed before. The loop
  // then switches to the continuing class; staying with restart would return the first batch
  // forever.
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(folder, kind, buffer, sizeof buffer)) {
    kind = FileIdBothDirectoryInfo;
    std::size_t offset = 0;
    for (;;) {
      const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
      // FileNameLength counts bytes and the name has no terminator. It is copied out because the
      // next call overwrites the buffer.
      std::wstring name(record->FileName, record->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        entries.push_back({std::move(name), record->FileAttributes, record->EndOfFile.QuadPart,
                           UnixSeconds(record->LastWriteTime.QuadPart)});
      }
      if (record->NextEntryOffset == 0) break;
      offset += record->NextEntryOffset;
    }
  }
  // Every listing ends with a failed call, and its code tells the normal end from a real error. A
  // listing that breaks off midway throws, so no caller takes a partial one for the whole.
  const DWORD error = GetLastError();
  // An empty drive root has not even "." to list.
  if (error != ERROR_NO_MORE_FILES && error != ERROR_FILE_NOT_FOUND) ThrowError(error);
  return entries;
}

// The result has the object manager's form, such as \Device\HarddiskVolume3\Kit, so it is compared
// with other results of this function and not with drive-letter paths.
std::wstring FinalPath(HANDLE handle) {
  // The object name rather than GetFinalPathNameByHandleW, which Wine limits to MAX_PATH. Any
  // length a path can have fits a UNICODE_STRING.
  std::vector<unsigned char> buffer(sizeof(UNICODE_STRING) + 65536);
  ULONG needed = 0;
  const NTSTATUS status =
      NtQueryObject(handle, static_cast<OBJECT_INFORMATION_CLASS>(1 /* ObjectNameInformation */),
                    buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
  if (status < 0) ThrowError(RtlNtStatusToDosError(status));
  UNICODE_STRING name;
  std::memcpy(&name, buffer.data(), sizeof name);
  // name.Buffer points into `buffer`, so the text has to be copied before that goes; Length is in
  // bytes.
  std::wstring path(name.Buffer, name.Length / sizeof(wchar_t));
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// A drive root already ends in a backslash. Doubling it would matter, as Windows does not tidy
// paths that carry the long-path prefix.
std::wstring JoinName(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'\\') return folder + name;
  return folder + L'\\' + name;
}

std::string DisplayPath(const std::wstring& path) {
  if (path.rfind(L"\\??\\", 0) == 0) return WideToUtf8(path.substr(4));
  // This has to come before the shorter prefix, or \\?\UNC\server\share would be shown as
  // UNC\server\share instead of \\server\share.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return WideToUtf8(L"\\\\" + path.substr(8));
  if (path.rfind(L"\\\\?\\", 0) == 0) return WideToUtf8(path.substr(4));
  return WideToUtf8(path);
}

// Junctions and folder symlinks carry both bits and so do not count: RemoveTree removes them as
// entries and never descends into their targets.
bool IsPlainFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

FileHandle OpenEntry(const FolderPlace& folder, const std::wstring& name, DWORD access) {
  const std::wstring path = JoinName(folder.path, name);
  if (!IsReachableName(name)) {
    throw PlatformError("The name of " + DisplayPath(path) +
                        " cannot be reached on this system; it was left alone.");
  }
  // Backup semantics are required to open a folder at all; the reparse flag opens a link itself
  // instead of its target.
  HANDLE raw = CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (raw == INVALID_HANDLE_VALUE) ThrowLastError();
  FileHandle entry(raw);
  // Some systems (Wine with a link made by its host) follow a link even when asked not to; the
  // handle then names the target, which must never be changed or removed in the link's place.
  const std::wstring reached = FinalPath(entry.get());
  // Because finalPath was recorded when the folder was opened, this also catches a parent folder
  // that has since become a link to somewhere else.
  const std::wstring expected = JoinName(folder.finalPath, name);
  if (!SamePlace(reached, expected)) {
    throw PlatformError(DisplayPath(path) + " leads to " + DisplayPath(reached) +
                        " rather than to itself; it was left alone.");
  }
  return entry;
}

// Unlike OpenEntry this follows a link at the end of `path`, and finalPath then names where it
// led. Use `place` only after a normal return: its path is set before FinalPath can throw.
FileHandle OpenFolderByPath(const std::wstring& path, FolderPlace& place) {
  HANDLE raw = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                           kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (raw == INVALID_HANDLE_VALUE) ThrowLastError();
  FileHandle folder(raw);
  place.path = path;
  place.finalPath = FinalPath(folder.get());
  return folder;
}

EntryIdentity IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    ThrowLastError();
  }
  EntryIdentity identity;
  identity.volume = info.dwVolumeSerialNumber;
  // The high half is widened first, since shifting a 32-bit value by 32 is undefined. High 2 and
  // low 5 give 0x200000005.
  identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                            info.nFileSizeLow);
  identity.changeTime = basic.ChangeTime.QuadPart * 100;  // 100 ns ticks
  return identity;
}

bool RemoveEntryIf(const FolderPlace& folder, const std::wstring& name,
                   const std::function<bool(const EntryIdentity&, DWORD attributes)>& isKept) {
  FileHandle entry = OpenEntry(folder, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
  const DWORD attributes = HandleAttributes(entry.get());
  // The question is put about the same handle that is deleted below, so another entry cannot slip
  // in between. It comes before read-only is cleared, as that write would move the change time
  // being compared. A no leaves the entry untouched.
  if (!isKept(IdentityOf(entry.get()), attributes)) return false;
  // Windows refuses to mark a read-only file for deletion, so the bit has to go first.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetBasicAttributes(entry.get(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition,
                                  sizeof disposition)) {
    ThrowLastError();
  }
  return true;
}

void RemoveEntry(const FolderPlace& folder, const std::wstring& name) {
  FileHandle entry = OpenEntry(folder, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
  const DWORD attributes = HandleAttributes(entry.get());
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetBasicAttributes(entry.get(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  // Deleting through the checked handle removes that very entry (a link as itself) once the
  // handle closes.
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  // A folder that still holds something is refused here, which is why RemoveTree empties it first.
  if (!SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition,
                                  sizeof disposition)) {
    ThrowLastError();
  }
}

// `value` replaces the whole attribute word: to clear hidden and system (0x6) from 0x26, pass
// 0x20.
void SetEntryAttributes(const FolderPlace& folder, const std::wstring& name, DWORD value) {
  FileHandle entry = OpenEntry(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
  SetBasicAttributes(entry.get(), value);
}

// `attributes` decides whether `name` is descended into or removed as a single entry. The explicit
// stack keeps very deep trees from exhausting the call stack.
void RemoveTree(const FolderPlace& folder, const std::wstring& name, DWORD attributes,
                const std::function<void()>& beforeFolder,
                const std::function<void()>& beforeEntry) {
  const auto check = [&] {
    if (beforeFolder) beforeFolder();
  };
  // What it throws stops the removal, as the check does.
  const auto each = [&] {
    if (beforeEntry) beforeEntry();
  };
  check();
  each();
  if (!IsPlainFolder(attributes)) return RemoveEntry(folder, name);

  struct Frame {
    std::wstring name;
    std::vector<RawEntry> entries;
    std::size_t next = 0;
    // The lengths of the parent's two paths, to cut `here` back to when this folder is done.
    std::size_t pathLength = 0;
    std::size_t finalLength = 0;
    bool failedInside = false;
  };
  FolderPlace here = folder;
  std::vector<Frame> stack;
  std::optional<std::string> firstFailure;
  const auto failed = [&](const PlatformError& error) {
    if (!firstFailure) firstFailure = error.what();
    if (!stack.empty()) stack.back().failedInside = true;
  };
  // Lists a folder whole and closes it before anything inside is touched.
  const auto descend = [&](const std::wstring& child) {
    Frame frame;
    std::wstring reached;
    {
      // Opening and listing come before any change to `here` or the stack, so a failure leaves
      // both describing the parent, which is then the one marked as failed.
      FileHandle opened =
          OpenEntry(here, child, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
      frame.entries = ListOpenFolder(opened.get());
      reached = FinalPath(opened.get());
    }
    frame.name = child;
    frame.pathLength = here.path.size();
    frame.finalLength = here.finalPath.size();
    here.path = JoinName(here.path, child);
    // OpenEntry has shown this to be the parent's final path plus the child, letter case and end
    // dots aside, so cutting it to finalLength leads back to the parent.
    here.finalPath = std::move(reached);
    stack.push_back(std::move(frame));
  };

  descend(name);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.entries.size()) {
      // A copy, because descend may grow the stack and leave `top` dangling. `next` moves on
      // first, so an entry that fails is not tried again.
      const RawEntry entry = top.entries[top.next++];
      // The check stops the whole removal; failures of single entries do not.
      if (IsPlainFolder(entry.attributes)) check();
      try {
        if (IsPlainFolder(entry.attributes)) {
          descend(entry.name);
        } else {
          each();
          RemoveEntry(here, entry.name);
        }
      } catch (const PlatformError& error) {
        failed(error);
      }
      continue;
    }
    // Both values are taken out before pop_back destroys the frame.
    const std::wstring done = top.name;
    const bool keep = top.failedInside;
    here.path.resize(top.pathLength);
    here.finalPath.resize(top.finalLength);
    stack.pop_back();
    // If a\b\c.txt could not be removed, b is kept and passes the mark to a, so neither is tried
    // and the first message remains the real cause.
    if (keep) {
      // What it still holds was reported already; the folder stays around it.
      if (!stack.empty()) stack.back().failedInside = true;
      continue;
    }
    check();
    each();
    try {
      RemoveEntry(here, done);
    } catch (const PlatformError& error) {
      // The frame is already popped, so this marks the parent, which cannot be empty either.
      failed(error);
    }
  }
  // Thrown only after the whole tree was gone through, so whatever could be removed is gone by
  // now; later failures are not reported.
  if (firstFailure) throw PlatformError(*firstFailure);
}

}  // namespace dw::platform::windows
