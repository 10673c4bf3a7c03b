#include "platform/windows/windows_opened_root.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/platform_error.h"
#include "platform/windows/entry_access.h"
#include "platform/windows/entry_name.h"
#include "platform/windows/long_path.h"
#include "platform/windows/reparse_data.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool GetIdentity(HANDLE handle, unsigned long& serial, std::uint64_t& index) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  serial = info.dwVolumeSerialNumber;
  index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

std::int64_t Ticks(const FILETIME& t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime);
}

WIN32_FILE_ATTRIBUTE_DATA AttributeData(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) ThrowLastError();
  return data;
}

TreeItem::Kind KindOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return TreeItem::Kind::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return TreeItem::Kind::kFolder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return TreeItem::Kind::kOther;
  return TreeItem::Kind::kFile;
}

// What a link points at, as text; empty when that cannot be read. The link is opened for its
// attributes only, never listed or read through.
std::string LinkTarget(const std::wstring& path) {
  HANDLE raw = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return {};  // a link to nothing
  FileHandle link(raw);
  FILE_ATTRIBUTE_TAG_INFO opened{};
  if (!GetFileInformationByHandleEx(link.get(), FileAttributeTagInfo, &opened, sizeof opened)) {
    return {};
  }
  if ((opened.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    // The system followed the link (Wine with a link of its host): where it went is the target.
    try {
      return DisplayPath(FinalPath(link.get()));
    } catch (const PlatformError&) {
      return {};
    }
  }
  alignas(8) unsigned char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
  DWORD size = 0;
  if (!DeviceIoControl(link.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer,
                       &size, nullptr)) {
    return {};
  }
  return EntryNameToUtf8(ReparseTargetText(buffer, size));
}

// The bytes of one file met by a walk, opened at the first use.
class EntryReader : public ContentReader {
 public:
  EntryReader(const FolderPlace& folder, const std::wstring& name, DWORD attributes)
      : folder_(folder), name_(name), attributes_(attributes) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    DWORD read = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
    if (!ReadFile(File(), buffer, chunk, &read, nullptr)) ThrowLastError();
    return read;
  }

  std::optional<std::vector<DataExtent>> DataExtents() override {
    // Only a file marked sparse has holes; any other is read whole without asking.
    if ((attributes_ & FILE_ATTRIBUTE_SPARSE_FILE) == 0) return std::nullopt;
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(File(), &length)) ThrowLastError();
    const auto size = static_cast<std::uint64_t>(length.QuadPart);
    std::vector<DataExtent> extents;
    std::uint64_t held = 0;
    std::uint64_t next = 0;
    std::vector<FILE_ALLOCATED_RANGE_BUFFER> ranges(512);
    while (next < size) {
      FILE_ALLOCATED_RANGE_BUFFER query{};
      query.FileOffset.QuadPart = static_cast<LONGLONG>(next);
      query.Length.QuadPart = static_cast<LONGLONG>(size - next);
      DWORD bytes = 0;
      const bool all =
          DeviceIoControl(File(), FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, ranges.data(),
                          static_cast<DWORD>(ranges.size() * sizeof ranges[0]), &bytes, nullptr);
      if (!all && GetLastError() != ERROR_MORE_DATA) {
        const DWORD error = GetLastError();
        // A file system that cannot tell: read it whole.
        if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) return std::nullopt;
        ThrowError(error);
      }
      const std::size_t count = bytes / sizeof ranges[0];
      for (std::size_t i = 0; i < count; ++i) {
        const auto offset = static_cast<std::uint64_t>(ranges[i].FileOffset.QuadPart);
        const auto stored = static_cast<std::uint64_t>(ranges[i].Length.QuadPart);
        // Answers that do not move forward cannot be trusted: read it whole.
        if (offset < next || stored == 0 || ranges[i].Length.QuadPart < 0) return std::nullopt;
        if (offset >= size) break;
        const std::uint64_t end = std::min(size, offset + stored);
        if (!extents.empty() && extents.back().offset + extents.back().length == offset) {
          extents.back().length += end - offset;  // ranges that touch make one run
        } else {
          if (extents.size() == kMostDataExtents) return std::nullopt;
          extents.push_back({offset, end - offset});
        }
        held += end - offset;
        next = end;
      }
      if (all) break;
      if (count == 0) return std::nullopt;
    }
    if (held == size) return std::nullopt;
    return extents;
  }

  void SeekTo(std::uint64_t offset) override {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(File(), to, nullptr, FILE_BEGIN)) ThrowLastError();
  }

 private:
  HANDLE File() {
    if (!file_) {
      file_ = OpenEntry(folder_, name_, FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
    }
    return file_.get();
  }

  const FolderPlace& folder_;
  const std::wstring& name_;
  DWORD attributes_;
  FileHandle file_;
};

// The long name the system finds for `name` in `folder` (a short name or another letter case
// leads to it), or empty when it finds none. Names with wildcards are never looked up.
std::optional<std::wstring> LongNameOf(const std::wstring& folder, const std::wstring& name) {
  if (!IsReachableName(name) || name.find_first_of(L"*?<>\"") != std::wstring::npos) {
    return std::nullopt;
  }
  WIN32_FIND_DATAW data{};
  HANDLE found = FindFirstFileExW(JoinName(folder, name).c_str(), FindExInfoBasic, &data,
                                  FindExSearchNameMatch, nullptr, 0);
  if (found == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
        error == ERROR_NO_MORE_FILES) {
      return std::nullopt;
    }
    ThrowError(error);
  }
  FindClose(found);
  const std::wstring stored = data.cFileName;
  if (!IsReachableName(stored)) return std::nullopt;
  return stored;
}

// `wanted` when the listing holds it in any letter case, else the long name the system finds
// for it (a short name below the root), else `wanted` as it is.
std::wstring ListedSpelling(const std::wstring& folder, const std::vector<RawEntry>& entries,
                            const std::wstring& wanted) {
  for (const RawEntry& entry : entries) {
    if (CompareStringOrdinal(entry.name.c_str(), -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL) {
      return wanted;
    }
  }
  return LongNameOf(folder, wanted).value_or(wanted);
}

// The folder `name` inside `place` again, when it is still the very folder opened there (by
// volume serial number and file id); `place` then names it. A folder moved, replaced or turned
// into a link meanwhile is refused.
FileHandle ReopenStep(FolderPlace& place, const std::wstring& name, unsigned long serial,
                      std::uint64_t fileIndex) {
  FileHandle folder;
  unsigned long nowSerial = 0;
  std::uint64_t nowIndex = 0;
  try {
    folder = OpenEntry(place, name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
  } catch (const PlatformError&) {
    folder.reset();  // not there as itself: told below as a folder moved or replaced
  }
  if (!folder || !GetIdentity(folder.get(), nowSerial, nowIndex) || nowSerial != serial ||
      nowIndex != fileIndex) {
    throw PlatformError("The folder " + EntryNameToUtf8(name) +
                        " was moved or replaced since the scan began.");
  }
  place.path = JoinName(place.path, name);
  place.finalPath = FinalPath(folder.get());
  return folder;
}

}  // namespace

WindowsOpenedRoot::WindowsOpenedRoot(const std::string& root) : display_(root) {
  while (!display_.empty() && (display_.back() == '\\' || display_.back() == '/')) {
    display_.pop_back();
  }
  handle_ = OpenFolderByPath(ToWin32Path(display_ + "\\"), place_);
  if (!GetIdentity(handle_.get(), identity_.serial, identity_.fileIndex)) ThrowLastError();
  volumePath_ = place_.path;
  volumeIdentity_ = identity_;
}

bool WindowsOpenedRoot::SameVolume() {
  Identity held;
  if (handle_ &&
      (!GetIdentity(handle_.get(), held.serial, held.fileIndex) || !(held == identity_))) {
    return false;
  }
  // The drive letter must still lead to the volume that was opened, not to one that took it.
  HANDLE raw = CreateFileW(place_.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return false;
  FileHandle again(raw);
  Identity now;
  return GetIdentity(again.get(), now.serial, now.fileIndex) && now == identity_;
}

void WindowsOpenedRoot::Release() {
  handle_.reset();
}

void WindowsOpenedRoot::Retake() {
  if (handle_) return;
  FolderPlace place;
  FileHandle again;
  try {
    again = OpenFolderByPath(volumePath_, place);
  } catch (const PlatformError&) {
    throw PlatformError(kDriveReplaced);  // nothing there any more
  }
  Identity now;
  if (!GetIdentity(again.get(), now.serial, now.fileIndex) || !(now == volumeIdentity_)) {
    throw PlatformError(kDriveReplaced);
  }
  for (const Step& step : trail_) {
    again = ReopenStep(place, step.name, step.identity.serial, step.identity.fileIndex);
  }
  handle_ = std::move(again);
  place_ = std::move(place);
}

void* WindowsOpenedRoot::Held() const {
  if (!handle_) throw PlatformError(kDriveReplaced);
  return handle_.get();
}

void WindowsOpenedRoot::RequireSameVolume() {
  if (!SameVolume()) throw PlatformError(kDriveReplaced);
}

std::wstring WindowsOpenedRoot::Name(const std::string& name) const {
  const std::wstring wide = EntryNameToWide(name);
  if (!IsReachableName(wide)) {
    throw PlatformError("The name of " + HostLocation(name) +
                        " cannot be reached on this system; it was left alone.");
  }
  return wide;
}

std::wstring WindowsOpenedRoot::PathOf(const std::string& name) const {
  return JoinName(place_.path, Name(name));
}

std::vector<FolderEntry> WindowsOpenedRoot::List(bool folders) {
  std::vector<FolderEntry> result;
  for (const RawEntry& entry : ListOpenFolder(Held())) {
    if (((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folders) continue;
    result.push_back({EntryNameToUtf8(entry.name), entry.attributes, {}});
  }
  return result;
}

std::vector<FolderEntry> WindowsOpenedRoot::ListSubfolders() {
  return List(true);
}

std::vector<FolderEntry> WindowsOpenedRoot::ListFiles() {
  return List(false);
}

std::vector<ListedEntry> WindowsOpenedRoot::ListEntries() {
  std::vector<RawEntry> raw = ListOpenFolder(Held());
  std::vector<ListedEntry> entries(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    entries[i].name = EntryNameToUtf8(raw[i].name);
    entries[i].isFolder = (raw[i].attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries[i].attributes = raw[i].attributes;
  }
  return entries;
}

bool WindowsOpenedRoot::NameMatches(const std::string& listed, const std::string& wanted) const {
  // Plain ASCII names compare as the system compares them without being converted.
  const auto ascii = [](const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(listed) && ascii(wanted))
    return !wanted.empty() && SameNameIgnoringCase(listed, wanted);
  const std::wstring a = EntryNameToWide(listed);
  const std::wstring b = EntryNameToWide(wanted);
  return !b.empty() && CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::vector<std::string> WindowsOpenedRoot::FindFiles(const std::string& name) {
  std::vector<std::string> found;
  const std::wstring wanted = EntryNameToWide(name);
  if (wanted.empty()) return found;
  // The whole listing rather than a search pattern: a pattern may also match short 8.3 names,
  // and a drive that keeps letter case (a host folder under Wine) may hold several spellings.
  for (const RawEntry& entry : ListOpenFolder(Held())) {
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (CompareStringOrdinal(entry.name.c_str(), -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL) {
      found.push_back(EntryNameToUtf8(entry.name));
    }
  }
  return found;
}

std::uint32_t WindowsOpenedRoot::GetAttributes(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(PathOf(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  return attributes;
}

void WindowsOpenedRoot::SetAttributes(const std::string& name, std::uint32_t attributes) {
  const std::wstring wide = Name(name);
  RequireSameVolume();
  SetEntryAttributes(place_, wide, attributes);
}

EntryFacts WindowsOpenedRoot::Facts(const std::string& name) {
  const WIN32_FILE_ATTRIBUTE_DATA data = AttributeData(PathOf(name));
  EntryFacts facts;
  facts.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  facts.attributes = data.dwFileAttributes;
  if (!facts.isFolder) {
    facts.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                           data.nFileSizeLow);
  }
  facts.lastWrite = UnixSeconds(Ticks(data.ftLastWriteTime));
  return facts;
}

void WindowsOpenedRoot::RemoveFile(const std::string& name) {
  const std::wstring wide = Name(name);
  RequireSameVolume();
  RemoveEntry(place_, wide);
}

void WindowsOpenedRoot::RemoveFolderTree(const std::string& name) {
  const std::wstring wide = Name(name);
  RequireSameVolume();
  const DWORD attributes = GetFileAttributesW(JoinName(place_.path, wide).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  // A deep tree takes a while; the drive is asked again before each folder.
  RemoveTree(place_, wide, attributes, [this] { RequireSameVolume(); });
}

void WindowsOpenedRoot::RemoveFolderTreeWithCheck(const std::string& name,
                                                  const std::function<void()>& beforeEach) {
  const std::wstring wide = Name(name);
  RequireSameVolume();
  const DWORD attributes = GetFileAttributesW(JoinName(place_.path, wide).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  RemoveTree(
      place_, wide, attributes, [this] { RequireSameVolume(); }, beforeEach);
}

// As the walk goes, but removing: each entry goes only when the copy holds it as it is now, each
// folder only when it became empty; what appeared meanwhile stays, and the folders holding it.
std::vector<std::string> WindowsOpenedRoot::RemoveKeptEntries(
    const std::string& name, const KeptIdentities& kept, const std::function<void()>& beforeEach) {
  const std::wstring wide = Name(name);
  RequireSameVolume();
  const auto isKept = [&](const std::string& relative) {
    return [&kept, relative](const EntryIdentity& identity, DWORD attributes) {
      const auto it = kept.find(relative);
      return it != kept.end() && SameKeptEntry(relative, it->second.first, it->second.second,
                                               KindOf(attributes), identity);
    };
  };
  const DWORD topAttributes = GetFileAttributesW(JoinName(place_.path, wide).c_str());
  if (topAttributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  if (!IsPlainFolder(topAttributes)) {
    beforeEach();
    if (!RemoveEntryIf(place_, wide, isKept(""))) return {""};
    return {};
  }
  {
    FileHandle top = OpenEntry(place_, wide, FILE_READ_ATTRIBUTES);
    if (!isKept("")(IdentityOf(top.get()), topAttributes)) return {""};
  }

  struct Frame {
    std::wstring name;
    std::string relative;
    std::vector<RawEntry> entries;
    std::size_t next = 0;
    FolderPlace parent;
    bool keep = false;  // something in it stays, so it stays too
  };
  std::vector<std::string> left;
  std::vector<Frame> stack;
  FolderPlace here = place_;
  const auto descend = [&](const std::wstring& child, const std::string& childRelative) {
    Frame frame;
    frame.name = child;
    frame.relative = childRelative;
    frame.parent = here;
    std::wstring reached;
    {
      FileHandle opened =
          OpenEntry(here, child, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
      frame.entries = ListOpenFolder(opened.get());
      reached = FinalPath(opened.get());
    }
    here.path = JoinName(here.path, child);
    here.finalPath = std::move(reached);
    stack.push_back(std::move(frame));
  };
  descend(wide, "");
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const auto relativeOf = [&](const std::wstring& child) {
      const std::string text = EntryNameToUtf8(child);
      return frame.relative.empty() ? text : frame.relative + "/" + text;
    };
    if (frame.next < frame.entries.size()) {
      const RawEntry entry = frame.entries[frame.next++];
      const std::string relative = relativeOf(entry.name);
      if (IsPlainFolder(entry.attributes)) {
        bool same = false;
        {
          FileHandle inside = OpenEntry(here, entry.name, FILE_READ_ATTRIBUTES);
          same = isKept(relative)(IdentityOf(inside.get()), entry.attributes);
        }
        if (!same) {
          left.push_back(relative);
          frame.keep = true;
          continue;
        }
        descend(entry.name, relative);
        continue;
      }
      beforeEach();
      if (!RemoveEntryIf(here, entry.name, isKept(relative))) {
        left.push_back(relative);
        frame.keep = true;
      }
      continue;
    }
    // Whatever the folder holds now was not there when it was listed, or stayed above.
    {
      FileHandle opened = OpenEntry(frame.parent, frame.name,
                                    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
      for (const RawEntry& now : ListOpenFolder(opened.get())) {
        const bool seen = std::any_of(frame.entries.begin(), frame.entries.end(),
                                      [&](const RawEntry& was) { return was.name == now.name; });
        if (!seen) left.push_back(relativeOf(now.name));
        frame.keep = true;
      }
    }
    Frame done = std::move(stack.back());
    stack.pop_back();
    here = done.parent;
    bool stays = done.keep;
    if (!stays) {
      beforeEach();
      try {
        stays = !RemoveEntryIf(here, done.name, isKept(done.relative));
      } catch (const PlatformError&) {
        // Filled again between the last look and now, or a failure to tell.
        FileHandle opened =
            OpenEntry(here, done.name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
        if (ListOpenFolder(opened.get()).empty()) throw;
        stays = true;
      }
      if (stays) left.push_back(done.relative);
    }
    if (stays && !stack.empty()) stack.back().keep = true;
  }
  return left;
}

void WindowsOpenedRoot::Rename(const std::string& name, const std::string& newName) {
  const std::wstring from = Name(name);
  const std::wstring to = Name(newName);
  RequireSameVolume();
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the new name is taken.
  if (!MoveFileExW(JoinName(place_.path, from).c_str(), JoinName(place_.path, to).c_str(), 0)) {
    ThrowLastError();
  }
}

std::vector<std::string> WindowsOpenedRoot::FolderNames(const std::string& name, std::size_t limit,
                                                        std::size_t& total) {
  const std::wstring wide = Name(name);
  const DWORD attributes = GetFileAttributesW(JoinName(place_.path, wide).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  if (!IsPlainFolder(attributes)) {
    throw PlatformError(HostLocation(name) + " is not a folder of this drive; it is not listed.");
  }
  std::vector<RawEntry> entries;
  {
    FileHandle folder =
        OpenEntry(place_, wide, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
    entries = ListOpenFolder(folder.get());
  }
  total = entries.size();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < entries.size() && i < limit; ++i) {
    names.push_back(EntryNameToUtf8(entries[i].name));
  }
  return names;
}

std::string WindowsOpenedRoot::ReadHead(const std::string& name, std::size_t limit) {
  FileHandle file =
      OpenEntry(place_, Name(name), FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &info, sizeof info)) {
    ThrowLastError();
  }
  if ((info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    throw PlatformError(HostLocation(name) + " is not a plain file; it is not read.");
  }
  std::string bytes(limit, '\0');
  std::size_t done = 0;
  while (done < limit) {
    DWORD read = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(limit - done, 1u << 20));
    if (!ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr)) ThrowLastError();
    if (read == 0) break;
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

void WindowsOpenedRoot::Walk(const std::string& name, TreeVisitor& visitor) {
  const std::wstring wide = Name(name);
  const WIN32_FILE_ATTRIBUTE_DATA data = AttributeData(JoinName(place_.path, wide));

  const auto visit = [&](const FolderPlace& folder, const RawEntry& entry,
                         const std::string& relative) {
    TreeItem item;
    item.kind = KindOf(entry.attributes);
    item.relativePath = relative;
    item.attributes = entry.attributes;
    item.lastWrite = entry.lastWrite;
    try {
      item.identity = IdentityOf(OpenEntry(folder, entry.name, FILE_READ_ATTRIBUTES).get());
    } catch (const PlatformError&) {
      // Not reached as itself (Wine follows a link its host made): who it is stays untold, and
      // nothing of a copy that holds it is removed.
    }
    if (item.kind == TreeItem::Kind::kFile) {
      item.size = entry.size;
      EntryReader content(folder, entry.name, entry.attributes);
      visitor.Visit(item, &content);
      return;
    }
    if (item.kind == TreeItem::Kind::kLink)
      item.linkTarget = LinkTarget(JoinName(folder.path, entry.name));
    visitor.Visit(item, nullptr);
  };

  RawEntry top{wide, data.dwFileAttributes,
               static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                         data.nFileSizeLow),
               UnixSeconds(Ticks(data.ftLastWriteTime))};
  visit(place_, top, "");
  if (!IsPlainFolder(top.attributes)) return;

  // Pre-order with a stack of its own: each folder is listed whole and closed before going on.
  struct Frame {
    std::vector<RawEntry> entries;
    std::size_t next = 0;
    std::size_t pathLength = 0;
    std::size_t finalLength = 0;
    std::size_t relativeLength = 0;
  };
  FolderPlace here = place_;
  std::string relative;
  std::vector<Frame> stack;
  const auto descend = [&](const std::wstring& child, const std::string& childRelative) {
    Frame frame;
    std::wstring reached;
    {
      FileHandle opened =
          OpenEntry(here, child, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
      frame.entries = ListOpenFolder(opened.get());
      reached = FinalPath(opened.get());
    }
    frame.pathLength = here.path.size();
    frame.finalLength = here.finalPath.size();
    frame.relativeLength = relative.size();
    here.path = JoinName(here.path, child);
    here.finalPath = std::move(reached);
    relative = childRelative;
    stack.push_back(std::move(frame));
  };
  descend(wide, "");
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.entries.size()) {
      here.path.resize(top.pathLength);
      here.finalPath.resize(top.finalLength);
      relative.resize(top.relativeLength);
      stack.pop_back();
      continue;
    }
    const RawEntry entry = top.entries[top.next++];
    const std::string childRelative =
        (relative.empty() ? "" : relative + "/") + EntryNameToUtf8(entry.name);
    visit(here, entry, childRelative);
    if (IsPlainFolder(entry.attributes)) descend(entry.name, childRelative);
  }
}

bool WindowsOpenedRoot::HasFile(const std::vector<std::string>& parts) {
  if (parts.empty()) return false;
  std::vector<std::wstring> wanted;
  for (const std::string& part : parts) wanted.push_back(EntryNameToWide(part));
  // Several spellings of one folder may sit side by side on a drive that keeps letter case, so
  // every match is tried.
  struct Place {
    FolderPlace folder;
    std::vector<RawEntry> entries;
    std::size_t depth;
  };
  std::vector<Place> pending{{place_, ListOpenFolder(Held()), 0}};
  while (!pending.empty()) {
    Place place = std::move(pending.back());
    pending.pop_back();
    const std::wstring part = ListedSpelling(place.folder.path, place.entries, wanted[place.depth]);
    const bool last = place.depth + 1 == wanted.size();
    for (const RawEntry& entry : place.entries) {
      if (CompareStringOrdinal(entry.name.c_str(), -1, part.c_str(), -1, TRUE) != CSTR_EQUAL ||
          !IsReachableName(entry.name)) {
        continue;
      }
      if (last) {
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return true;
        continue;
      }
      if (!IsPlainFolder(entry.attributes)) continue;
      Place inside{{JoinName(place.folder.path, entry.name), {}}, {}, place.depth + 1};
      FileHandle opened = OpenEntry(place.folder, entry.name,
                                    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
      inside.entries = ListOpenFolder(opened.get());
      inside.folder.finalPath = FinalPath(opened.get());
      pending.push_back(std::move(inside));
    }
  }
  return false;
}

std::string WindowsOpenedRoot::HostLocation(const std::string& name) const {
  return display_ + "\\" + name;
}

WindowsOpenedRoot::WindowsOpenedRoot(const WindowsOpenedRoot& parent, const std::string& name,
                                     const std::wstring& wide, FileHandle folder,
                                     const Identity& identity)
    : display_(parent.HostLocation(name)),
      handle_(std::move(folder)),
      identity_(identity),
      volumePath_(parent.volumePath_),
      volumeIdentity_(parent.volumeIdentity_),
      trail_(parent.trail_) {
  place_.path = JoinName(parent.place_.path, wide);
  place_.finalPath = FinalPath(handle_.get());
  trail_.push_back({wide, identity});
}

std::unique_ptr<OpenedRoot> WindowsOpenedRoot::OpenFolder(const std::string& name) {
  const std::wstring wide = Name(name);
  Held();
  FileHandle folder =
      OpenEntry(place_, wide, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(folder.get(), FileAttributeTagInfo, &info, sizeof info)) {
    ThrowLastError();
  }
  if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    throw PlatformError(HostLocation(name) + " is a link; links are not followed.");
  }
  if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    throw PlatformError(HostLocation(name) + " is not a folder.");
  }
  Identity opened;
  if (!GetIdentity(folder.get(), opened.serial, opened.fileIndex)) ThrowLastError();
  if (opened.serial != identity_.serial) {
    throw PlatformError("Another volume is mounted on " + HostLocation(name) +
                        "; it was left alone.");
  }
  return std::unique_ptr<OpenedRoot>(
      new WindowsOpenedRoot(*this, name, wide, std::move(folder), opened));
}

std::optional<std::string> WindowsOpenedRoot::StoredName(const std::string& name) {
  Held();
  std::wstring wide;
  try {
    wide = EntryNameToWide(name);
  } catch (const PlatformError&) {
    return std::nullopt;  // bytes no name could have
  }
  // A name the system could only read as a pattern is matched against the listing itself.
  if (wide.find_first_of(L"*?<>\"") != std::wstring::npos) return OpenedRoot::StoredName(name);
  const std::optional<std::wstring> stored = LongNameOf(place_.path, wide);
  if (!stored) return std::nullopt;
  return EntryNameToUtf8(*stored);
}

}  // namespace dw::platform::windows
