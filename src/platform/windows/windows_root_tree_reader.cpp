#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform_error.h"
#include "platform/windows/entry_access.h"
#include "platform/windows/entry_name.h"
#include "platform/windows/long_path.h"
#include "platform/windows/reparse_data.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/windows_opened_root.h"
#include "platform/windows/windows_root_entries.h"

// Reading an entry of the held root whole, for a copy: pre-order with a stack of its own, each
// folder listed whole and closed before going on; links never entered.

namespace dw::platform::windows {

using namespace root_entries;

namespace {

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

  bool ChangedSinceOpened() override {
    if (!file_) return false;  // never read
    const Written now = WrittenNow();
    return now.size != opened_.size || now.lastWrite != opened_.lastWrite ||
           now.change != opened_.change;
  }

 private:
  // What any write to the file moves.
  struct Written {
    LONGLONG size = 0;
    LONGLONG lastWrite = 0;
    LONGLONG change = 0;
  };

  Written WrittenNow() {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file_.get(), FileBasicInfo, &basic, sizeof basic)) {
      ThrowLastError();
    }
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file_.get(), &length)) ThrowLastError();
    return {length.QuadPart, basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart};
  }

  HANDLE File() {
    if (!file_) {
      file_ = OpenEntry(folder_, name_, FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
      opened_ = WrittenNow();
    }
    return file_.get();
  }

  const FolderPlace& folder_;
  const std::wstring& name_;
  DWORD attributes_;
  FileHandle file_;
  Written opened_;
};

}  // namespace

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

}  // namespace dw::platform::windows
