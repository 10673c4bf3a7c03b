/*
 * Carries out file operations on whole paths, turning each UTF-8 path into its wide Win32 form
 * just before the system call. Operations that fail throw the Win32 error, while the yes-or-no
 * questions answer with a bool instead. Opened files leave as reader or writer objects that take
 * over the handle. HoldFolder and FolderHeld work as a pair: the hold keeps a handle open until it
 * is destroyed, and the check tries an open that such a handle makes fail. The class adds no state
 * of its own.
 */
#include "platform/windows/windows_host_files.h"

#include <windows.h>
#include <winioctl.h>
// <windows.h> maps CreateFile to CreateFileW; the interface's method keeps its own name.
#undef CreateFile

#include "platform/windows/handle_writer.h"
#include "platform/windows/long_path.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/windows_host_folder.h"

namespace dw::platform::windows {

namespace {

// Owns the handle passed in, so the file stays open as long as the reader lives.
class HandleReader : public FileReader {
 public:
  explicit HandleReader(HANDLE h) : handle_(h) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // ReadFile counts in a DWORD, so a larger size would be cut by the cast; a request for 3 GiB
    // reads at most 1 GiB. Callers go by the returned count, which is 0 at the end of the file.
    const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!ReadFile(handle_.Get(), buffer, piece, &read, nullptr)) ThrowLastError();
    return read;
  }

 private:
  Handle handle_;
};

// Adds a separator unless one is there: "C:\" and "*" give "C:\*". Unlike Join, an empty folder
// still gets a leading backslash.
std::wstring WideJoin(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder + name;
  return folder + L'\\' + name;
}

// Works depth first, since RemoveDirectoryW takes an empty folder only. The first failure throws
// and leaves what was already removed gone.
void RemoveWide(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  // DeleteFileW refuses a read-only file. The result here is not looked at, because a failure to
  // clear the flag shows up at the removal below.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Listing a link to a folder would show the target's entries, and the recursion would delete
  // them there.
  if (folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    WIN32_FIND_DATAW data{};
    HANDLE raw = FindFirstFileExW(WideJoin(path, L"*").c_str(), FindExInfoBasic, &data,
                                  FindExSearchNameMatch, nullptr, 0);
    // A listing that fails or stops early is not reported here: entries left behind make
    // RemoveDirectoryW fail, and that error is thrown.
    if (raw != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") RemoveWide(WideJoin(path, name));
      } while (FindNextFileW(raw, &data));
      FindClose(raw);
    }
  }
  if (!(folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str()))) ThrowLastError();
}

}  // namespace

std::string WindowsHostFiles::Join(const std::string& folder, const std::string& name) const {
  if (folder.empty()) return name;
  if (folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

bool WindowsHostFiles::Exists(const std::string& path) {
  return GetFileAttributesW(ToWin32Path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// False for a link to a folder as well as for a missing path, so Exists can be true where this is
// false.
bool WindowsHostFiles::IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(ToWin32Path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

void WindowsHostFiles::CreateFolder(const std::string& path, bool /*privateFolder*/) {
  // The store lies in the user's own profile, whose permissions already keep others out.
  if (!CreateDirectoryW(ToWin32Path(path).c_str(), nullptr)) ThrowLastError();
}

void WindowsHostFiles::CreateFolders(const std::string& path) {
  std::string normal = path;
  for (char& c : normal) {
    if (c == '/') c = '\\';
  }
  // Past the drive root or the server and share of a network path.
  std::size_t start = 0;
  // For "\\srv\share\x" the start is 11, the backslash after the share, so "\\srv\share" itself is
  // not created. A relative path starts at 0.
  if (normal.size() >= 3 && normal[1] == ':') {
    start = 3;
  } else if (normal.rfind("\\\\", 0) == 0) {
    start = normal.find('\\', normal.find('\\', 2) + 1);
    if (start == std::string::npos) start = normal.size();
  }
  // Creates from the top down, as CreateDirectoryW makes one level at a time: "C:/a/b" gives
  // "C:\a", then "C:\a\b". The last round, with no slash left, takes the whole path.
  for (std::size_t slash = normal.find('\\', start);; slash = normal.find('\\', slash + 1)) {
    const std::string part = normal.substr(0, slash);
    if (part.size() > start && !CreateDirectoryW(ToWin32Path(part).c_str(), nullptr)) {
      const DWORD error = GetLastError();
      // A level that is already there is no error, so the call can be repeated and may run beside
      // another creator.
      if (error != ERROR_ALREADY_EXISTS) ThrowError(error);
    }
    if (slash == std::string::npos) break;
  }
  // ERROR_ALREADY_EXISTS is also given when a file bears the name, so the end result is checked. A
  // link as the last part is refused too.
  if (!IsFolder(path)) ThrowError(ERROR_DIRECTORY);
}

std::unique_ptr<FileWriter> WindowsHostFiles::CreateFile(const std::string& path, bool inert) {
  const DWORD flags = inert ? FILE_ATTRIBUTE_NOT_CONTENT_INDEXED : FILE_ATTRIBUTE_NORMAL;
  // CREATE_NEW fails on an existing file rather than emptying it, and share mode 0 keeps others
  // from opening the file until the writer's handle is closed.
  Handle h(CreateFileW(ToWin32Path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags,
                       nullptr));
  if (!h.Valid()) ThrowLastError();
  return std::make_unique<HandleWriter>(h.Release());
}

std::unique_ptr<FileReader> WindowsHostFiles::OpenFile(const std::string& path) {
  // Sharing reads alone makes this fail while someone has the file open for writing.
  Handle h(CreateFileW(ToWin32Path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.Valid()) ThrowLastError();
  return std::make_unique<HandleReader>(h.Release());
}

void WindowsHostFiles::Rename(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target makes the call fail.
  if (!MoveFileExW(ToWin32Path(from).c_str(), ToWin32Path(to).c_str(), 0)) ThrowLastError();
}

std::vector<std::string> WindowsHostFiles::List(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data{};
  HANDLE raw = FindFirstFileExW(WideJoin(ToWin32Path(folder), L"*").c_str(), FindExInfoBasic, &data,
                                FindExSearchNameMatch, nullptr, 0);
  if (raw == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // An empty drive root has not even "." and "..", so finding nothing there means an empty list.
    if (error == ERROR_FILE_NOT_FOUND) return names;
    ThrowError(error);
  }
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(WideToUtf8(name));
  } while (FindNextFileW(raw, &data));
  // Read before FindClose, which may overwrite the last error.
  const DWORD error = GetLastError();
  FindClose(raw);
  // FindNextFileW returns false at the end and on failure alike; without this check a broken
  // listing would pass for a complete one.
  if (error != ERROR_NO_MORE_FILES) ThrowError(error);
  return names;
}

void WindowsHostFiles::RemoveTree(const std::string& path) {
  RemoveWide(ToWin32Path(path));
}

void WindowsHostFiles::Flush(const std::string& /*path*/) {
  // Every file was flushed as it was finished, and the folders' names are kept by the file
  // system's own journal: a folder handle cannot be flushed without rights to the whole volume.
}

namespace {

// Copying is ruled out because two copies would close the same handle twice.
class HandleHold : public FolderHold {
 public:
  explicit HandleHold(HANDLE handle) : handle_(handle) {}
  ~HandleHold() override { CloseHandle(handle_); }
  HandleHold(const HandleHold&) = delete;
  HandleHold& operator=(const HandleHold&) = delete;

 private:
  HANDLE handle_;
};

// Opening a folder needs FILE_FLAG_BACKUP_SEMANTICS, and a link is opened as itself. Callers must
// test for INVALID_HANDLE_VALUE.
HANDLE OpenFolderSharing(const std::string& path, DWORD share) {
  return CreateFileW(ToWin32Path(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

std::unique_ptr<FolderHold> WindowsHostFiles::HoldFolder(const std::string& path) {
  const HANDLE handle =
      OpenFolderSharing(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (handle == INVALID_HANDLE_VALUE) ThrowLastError();
  return std::make_unique<HandleHold>(handle);
}

// Opened for exclusive use only when no one else has it open.
bool WindowsHostFiles::FolderHeld(const std::string& path) {
  // Share mode 0 conflicts with the read access of a handle from HoldFolder. Other failures, such
  // as a missing folder, also count as held. The answer holds for this moment only, as the probe
  // is closed at once.
  const HANDLE handle = OpenFolderSharing(path, 0);
  if (handle == INVALID_HANDLE_VALUE) return true;
  CloseHandle(handle);
  return false;
}

// The available bytes are those the calling user may use, which a quota can make fewer than the
// free ones.
DiskSpace WindowsHostFiles::FreeSpace(const std::string& path) {
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  const std::wstring wide = ToWin32Path(path);
  if (!GetDiskFreeSpaceExW(wide.c_str(), &available, &total, nullptr)) ThrowLastError();
  // The cluster: the least a file with any byte in it takes.
  std::uint64_t cluster = 0;
  wchar_t volume[MAX_PATH + 1] = {};
  DWORD sectorsPerCluster = 0;
  DWORD bytesPerSector = 0;
  DWORD freeClusters = 0;
  DWORD clusters = 0;
  // GetDiskFreeSpaceW wants a volume's root, so that is looked up first. A failure here does not
  // throw: the cluster stays 0, meaning unknown.
  if (GetVolumePathNameW(wide.c_str(), volume, MAX_PATH + 1) &&
      GetDiskFreeSpaceW(volume, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) {
    // Widened before multiplying, so the product is not cut to 32 bits; 8 sectors of 512 bytes
    // give 4096.
    cluster = static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector;
  }
  return {available.QuadPart, total.QuadPart, cluster};
}

std::unique_ptr<HostFolder> WindowsHostFiles::OpenFolder(const std::string& path) {
  return OpenHostFolder(path);
}

}  // namespace dw::platform::windows
