/*
 * Changes entries of a held folder and opens its subfolders as roots. Each changing method first
 * checks the name, then the volume, and only then acts on a path below place_; asked later, the
 * volume check could come after a change to another drive. RemoveKeptEntries is the selective
 * removal: it goes through the tree with its own stack, removes what `kept` recognises and returns
 * the relative paths of what it left. OpenFolder changes nothing and needs only that the root is
 * held.
 */
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform_error.h"
#include "platform/windows/entry_access.h"
#include "platform/windows/entry_name.h"
#include "platform/windows/long_path.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/windows_opened_root.h"
#include "platform/windows/windows_root_entries.h"

// Acting on an entry of the held root: its attributes, its removal, its name, opening it as a
// root of its own.

namespace dw::platform::windows {

using namespace root_entries;

void WindowsOpenedRoot::SetAttributes(const std::string& name, std::uint32_t attributes) {
  const std::wstring wide = Name(name);
  RequireSameVolume();
  SetEntryAttributes(place_, wide, attributes);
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
  // An entry that is not there ends the call here, before anything is removed.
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
  // Builds the test for one relative path. The path is captured by value because the test outlives
  // the argument; a path that `kept` does not list answers false, so its entry stays.
  const auto isKept = [&](const std::string& relative) {
    return [&kept, relative](const EntryIdentity& identity, DWORD attributes) {
      const auto it = kept.find(relative);
      return it != kept.end() && SameKeptEntry(relative, it->second.first, it->second.second,
                                               KindOf(attributes), identity);
    };
  };
  const DWORD topAttributes = GetFileAttributesW(JoinName(place_.path, wide).c_str());
  if (topAttributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  // A file or link is removed in one step, without a walk. The path "" in the result stands for
  // the named entry itself.
  if (!IsPlainFolder(topAttributes)) {
    beforeEach();
    if (!RemoveEntryIf(place_, wide, isKept(""))) return {""};
    return {};
  }
  {
    // A top folder that is not the recorded one ends the call with nothing removed. The inner
    // block closes this handle before the walk begins.
    FileHandle top = OpenEntry(place_, wide, FILE_READ_ATTRIBUTES);
    if (!isKept("")(IdentityOf(top.get()), topAttributes)) return {""};
  }

  // One folder being emptied: its listing as taken on arrival, the next entry to handle, and the
  // place of its parent, from which it is opened again and removed at the end.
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
  // The place of the folder on top of the stack; descending and popping must both move it.
  FolderPlace here = place_;
  // Lists the child whole and closes it before going on, so the walk holds no handle on a folder
  // while it removes what is inside.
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
    // Gives "a" for an entry of the top folder and "a/b" for one below it, the same form Walk
    // gives its relative paths, which the lookup in `kept` depends on.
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
        // A folder that does not match is not entered: its own path is reported, its contents are
        // not.
        if (!same) {
          left.push_back(relative);
          frame.keep = true;
          continue;
        }
        // Descending may grow the stack and move its frames, so `frame` must not be used after
        // this call.
        descend(entry.name, relative);
        continue;
      }
      // An exception from here or from the removal ends the whole call; entries already removed
      // stay removed.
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
        // Only names absent from the first listing are reported here, but whatever is found keeps
        // the folder. If the listing was a and now shows a and b, b is added.
        const bool seen = std::any_of(frame.entries.begin(), frame.entries.end(),
                                      [&](const RawEntry& was) { return was.name == now.name; });
        if (!seen) left.push_back(relativeOf(now.name));
        frame.keep = true;
      }
    }
    // Popping destroys what `frame` refers to, so its contents are moved out first.
    Frame done = std::move(stack.back());
    stack.pop_back();
    here = done.parent;
    bool stays = done.keep;
    // A folder that stays for its contents is not reported itself: when a/b is left, the result
    // holds "a/b" and not "a".
    if (!stays) {
      beforeEach();
      try {
        stays = !RemoveEntryIf(here, done.name, isKept(done.relative));
      } catch (const PlatformError&) {
        // Filled again between the last look and now, or a failure to tell.
        FileHandle opened =
            OpenEntry(here, done.name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
        // New contents explain the failure, and the folder stays. If it is still empty the cause
        // was another one, and the error goes on to the caller.
        if (ListOpenFolder(opened.get()).empty()) throw;
        stays = true;
      }
      if (stays) left.push_back(done.relative);
    }
    // A folder that stays keeps its parent from being empty, so the mark climbs one level with
    // each pop.
    if (stays && !stack.empty()) stack.back().keep = true;
  }
  return left;
}

void WindowsOpenedRoot::Rename(const std::string& name, const std::string& newName) {
  const std::wstring from = Name(name);
  // The new name passes the same check, so an entry cannot be given a name that this class would
  // then refuse.
  const std::wstring to = Name(newName);
  RequireSameVolume();
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the new name is taken.
  if (!MoveFileExW(JoinName(place_.path, from).c_str(), JoinName(place_.path, to).c_str(), 0)) {
    ThrowLastError();
  }
}

std::unique_ptr<OpenedRoot> WindowsOpenedRoot::OpenFolder(const std::string& name) {
  const std::wstring wide = Name(name);
  // Called only for its throw while the root is released; the handle itself is not used.
  Held();
  FileHandle folder =
      OpenEntry(place_, wide, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
  // Asked of the open handle, not the path, so the answer describes the very folder the new root
  // will hold.
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(folder.get(), FileAttributeTagInfo, &info, sizeof info)) {
    ThrowLastError();
  }
  // Tested before the folder flag, so a link to a file is reported as a link and not as something
  // that is no folder.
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
  // The constructor is private, which std::make_unique could not reach.
  return std::unique_ptr<OpenedRoot>(
      new WindowsOpenedRoot(*this, name, wide, std::move(folder), opened));
}

}  // namespace dw::platform::windows
