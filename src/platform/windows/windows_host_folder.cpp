#include "platform/windows/windows_host_folder.h"

#include <windows.h>
#include <winternl.h>
// <windows.h> maps CreateFile to CreateFileW; the interface's method keeps its own name.
#undef CreateFile

#include <cstring>
#include <vector>

#include "platform/platform_error.h"
#include "platform/windows/entry_access.h"
#include "platform/windows/handle_writer.h"
#include "platform/windows/long_path.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "platform/windows_names.h"

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

namespace dw::platform::windows {

namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Held folders let others read and write in them but never move or delete them.
constexpr ULONG kShareHeld = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                      FILE_TRAVERSE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034L);
constexpr NTSTATUS kPathNotFound = static_cast<NTSTATUS>(0xC000003AL);

[[noreturn]] void ThrowStatus(NTSTATUS status) {
  ThrowError(RtlNtStatusToDosError(status));
}

std::wstring CheckedName(const std::string& name) {
  const std::wstring wide = Utf8ToWide(name);
  if (wide.empty() || wide == L"." || wide == L".." || wide.find_first_of(L"\\/") != wide.npos) {
    throw PlatformError("\"" + name + "\" is not a name of an entry in a folder.");
  }
  return wide;
}

// `name` in `folder`, opened as itself: a reparse point is opened, never followed.
NTSTATUS OpenIn(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                ULONG disposition, ULONG options, HANDLE& opened) {
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  opened = nullptr;
  return NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &io, nullptr,
                      FILE_ATTRIBUTE_NORMAL, share, disposition,
                      options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT |
                          FILE_OPEN_FOR_BACKUP_INTENT,
                      nullptr, 0);
}

HANDLE MustOpenIn(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                  ULONG disposition, ULONG options) {
  HANDLE opened = nullptr;
  const NTSTATUS status = OpenIn(folder, name, access, share, disposition, options, opened);
  if (status < 0) ThrowStatus(status);
  return opened;
}

struct HeldIdentity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  DWORD attributes = 0;
};

HeldIdentity HeldIdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) ThrowLastError();
  return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
          info.dwFileAttributes};
}

// The path of an open handle as the path calls take it.
std::wstring Win32PathOf(HANDLE handle) {
  const std::wstring path = FinalPath(handle);
  if (path.rfind(L"\\??\\", 0) == 0) return L"\\\\?\\" + path.substr(4);
  return L"\\\\?\\GLOBALROOT" + path;
}

// One held folder, and where it was reached: its parent's folder and its name there. The folder
// opened by path has no parent.
struct Held {
  Held(HANDLE held, std::shared_ptr<const Held> above, std::wstring as)
      : handle(held), parent(std::move(above)), name(std::move(as)) {
    id = HeldIdentityOf(handle.Get());
    if ((id.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (id.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      throw PlatformError(name.empty() ? std::string("The folder is a link.")
                                       : "\"" + WideToUtf8(name) +
                                             "\" is not a folder but a link or a file.");
    }
  }

  // Each folder from this one up to the one opened by path is still the entry its parent holds
  // under its name: none moved away, none replaced by a link or another folder.
  void CheckInPlace() const {
    for (const Held* at = this; at->parent; at = at->parent.get()) {
      HANDLE opened = nullptr;
      const NTSTATUS status = OpenIn(at->parent->handle.Get(), at->name, FILE_READ_ATTRIBUTES,
                                     kShareAll, FILE_OPEN, 0, opened);
      bool same = false;
      if (status >= 0) {
        const Handle entry(opened);
        BY_HANDLE_FILE_INFORMATION info{};
        same = GetFileInformationByHandle(entry.Get(), &info) &&
               info.dwVolumeSerialNumber == at->id.volume && info.nFileIndexHigh == at->id.high &&
               info.nFileIndexLow == at->id.low &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
      }
      if (!same) {
        throw PlatformError("The folder \"" + WideToUtf8(at->name) +
                            "\" was moved or replaced by another program meanwhile.");
      }
    }
  }

  Handle handle;
  std::shared_ptr<const Held> parent;
  std::wstring name;
  HeldIdentity id;
};

class WindowsHostFolder : public HostFolder {
 public:
  explicit WindowsHostFolder(std::shared_ptr<const Held> held) : held_(std::move(held)) {}

  std::unique_ptr<HostFolder> MakeFolder(const std::string& name) override {
    CheckInPlace();
    const std::wstring wide = CheckedName(name);
    return Child(
        MustOpenIn(Get(), wide, kFolderAccess, kShareHeld, FILE_CREATE, FILE_DIRECTORY_FILE), wide);
  }

  std::unique_ptr<HostFolder> OpenFolder(const std::string& name) override {
    CheckInPlace();
    const std::wstring wide = CheckedName(name);
    return Child(MustOpenIn(Get(), wide, kFolderAccess, kShareHeld, FILE_OPEN, FILE_DIRECTORY_FILE),
                 wide);
  }

  std::unique_ptr<FileWriter> CreateFile(const std::string& name) override {
    CheckInPlace();
    Handle file(MustOpenIn(Get(), CheckedName(name), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                           FILE_CREATE, FILE_NON_DIRECTORY_FILE));
    CheckInPlace();
    return std::make_unique<HandleWriter>(file.Release());
  }

  std::string ValidName(const std::string& name) override { return WindowsValidName(name); }

  void MakeLink(const std::string& name, const std::string& target) override {
    // Links are made by path alone: the path is the held folder's own, checked again after.
    CheckInPlace();
    const std::wstring wide = CheckedName(name);
    const std::wstring path = Win32PathOf(Get()) + L"\\" + wide;
    if (!CreateSymbolicLinkW(path.c_str(), Utf8ToWide(target).c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
      ThrowLastError();
    }
    CheckInPlace();
    HANDLE made = nullptr;
    const NTSTATUS status =
        OpenIn(Get(), wide, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, made);
    if (status < 0) {
      throw PlatformError("The link \"" + name + "\" could not be made in its folder.");
    }
    CloseHandle(made);
  }

  void SetLastWrite(const std::string& name, std::int64_t seconds) override {
    CheckInPlace();
    const Handle entry(
        MustOpenIn(Get(), CheckedName(name), FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN, 0));
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;  // since 1601
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    if (!SetFileTime(entry.Get(), nullptr, nullptr, &time)) ThrowLastError();
  }

  void SetAttributes(const std::string& name, std::uint32_t attributes) override {
    CheckInPlace();
    const Handle entry(MustOpenIn(Get(), CheckedName(name),
                                  FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll,
                                  FILE_OPEN, 0));
    FILE_ATTRIBUTE_TAG_INFO now{};
    if (!GetFileInformationByHandleEx(entry.Get(), FileAttributeTagInfo, &now, sizeof now)) {
      ThrowLastError();
    }
    if ((now.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;  // a link: left alone
    constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    FILE_BASIC_INFO basic{};  // times of 0 stay as they are
    basic.FileAttributes = (now.FileAttributes & ~kSettable) | (attributes & kSettable);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(entry.Get(), FileBasicInfo, &basic, sizeof basic)) {
      ThrowLastError();
    }
  }

  void Rename(const std::string& from, const std::string& to) override {
    CheckInPlace();
    const Handle entry(MustOpenIn(Get(), CheckedName(from), DELETE, kShareAll, FILE_OPEN, 0));
    const std::wstring wide = CheckedName(to);
    // The new name is relative to this folder's handle too: not replacing, and not by path.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + wide.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = Get();
    info->FileNameLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, wide.data(), info->FileNameLength);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        NtSetInformationFile(entry.Get(), &io, info, static_cast<ULONG>(buffer.size()),
                             static_cast<FILE_INFORMATION_CLASS>(10 /* FileRenameInformation */));
    if (status < 0) ThrowStatus(status);
  }

  bool Exists(const std::string& name) override {
    std::wstring wide;
    try {
      wide = CheckedName(name);
    } catch (const PlatformError&) {
      return true;
    }
    HANDLE opened = nullptr;
    const NTSTATUS status =
        OpenIn(Get(), wide, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, opened);
    if (status >= 0) CloseHandle(opened);
    return status != kNameNotFound && status != kPathNotFound;
  }

  void RemoveTree(const std::string& name) override {
    CheckInPlace();
    const std::wstring wide = CheckedName(name);
    DWORD attributes = 0;
    {
      const Handle entry(MustOpenIn(Get(), wide, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0));
      attributes = HeldIdentityOf(entry.Get()).attributes;
    }
    // Each entry reached under the folder's own path is checked to be that very entry.
    const std::wstring final = FinalPath(Get());
    windows::RemoveTree({Win32PathOf(Get()), final}, wide, attributes);
  }

  void Flush() override {
    // Every file was flushed as it was finished, and the folders' names are kept by the file
    // system's own journal: a folder handle cannot be flushed without rights to the whole volume.
  }

 private:
  HANDLE Get() const { return held_->handle.Get(); }

  std::unique_ptr<HostFolder> Child(HANDLE handle, const std::wstring& name) {
    return std::make_unique<WindowsHostFolder>(std::make_shared<Held>(handle, held_, name));
  }

  void CheckInPlace() const { held_->CheckInPlace(); }

  std::shared_ptr<const Held> held_;
};

}  // namespace

std::unique_ptr<HostFolder> OpenHostFolder(const std::string& path) {
  HANDLE raw = CreateFileW(ToWin32Path(path).c_str(), kFolderAccess | SYNCHRONIZE, kShareHeld,
                           nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (raw == INVALID_HANDLE_VALUE) ThrowLastError();
  return std::make_unique<WindowsHostFolder>(std::make_shared<Held>(raw, nullptr, std::wstring()));
}

}  // namespace dw::platform::windows
