#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/tree_item.h"
#include "platform/windows/entry_place.h"

namespace dw::platform::windows {

struct RawEntry {
  std::wstring name;
  DWORD attributes = 0;
  std::int64_t size = 0;
  std::int64_t lastWrite = 0;  // seconds since the Unix epoch
};

// Seconds since the Unix epoch of a FILETIME (100 ns ticks since 1601), rounded down.
std::int64_t UnixSeconds(std::int64_t fileTimeTicks);

// Every entry of an open folder except "." and "..", read whole from the start of the folder
// before anyone acts on it.
std::vector<RawEntry> ListOpenFolder(HANDLE folder);

// The name the system gives an open handle, without a trailing "\" (drive roots too): the path
// it resolved, where it followed a link, in the system's own form ("\??\E:\..." or
// "\Device\...\..."). Compared only with names of the same kind.
std::wstring FinalPath(HANDLE handle);

// `folder` + "\" + `name`.
std::wstring JoinName(const std::wstring& folder, const std::wstring& name);

// Opens the entry `name` of `folder` as itself: a link is never followed where the system can
// help it. The handle must resolve to `folder.finalPath` + "\" + `name`; when it resolves
// anywhere else (the system followed a link after all, or the name reached another entry) the
// entry is left alone and PlatformError says so. Names that cannot be reached are refused.
FileHandle OpenEntry(const FolderPlace& folder, const std::wstring& name, DWORD access);

// Opens a folder by path for listing; `place` gets its paths.
FileHandle OpenFolderByPath(const std::wstring& path, FolderPlace& place);

// Forced removal of one entry of `folder`: read-only is cleared and the entry deleted through
// the one handle that was checked, so what goes is the entry that was named. A link goes as
// itself; a folder must be empty.
void RemoveEntry(const FolderPlace& folder, const std::wstring& name);

// Who an open entry is: volume serial number and file id, with its size and change time.
EntryIdentity IdentityOf(HANDLE handle);

// As RemoveEntry, but only when `isKept` says the entry, as the checked handle sees it, is the
// one meant; false when it stays. The check and the deletion go through the one handle.
bool RemoveEntryIf(const FolderPlace& folder, const std::wstring& name,
                   const std::function<bool(const EntryIdentity&, DWORD attributes)>& isKept);

// Writes the attribute word of the entry itself, reached as OpenEntry does.
void SetEntryAttributes(const FolderPlace& folder, const std::wstring& name, DWORD value);

// Forced removal of an entry with everything in it. Folders are listed whole and their listing
// closed before going down, and the walk keeps its own stack, so neither handles nor the call
// stack grow with the depth of the tree. Links are removed as themselves, never entered. An
// entry that cannot be removed is left with what holds it and the rest goes on; the first
// failure is thrown at the end as PlatformError. `beforeFolder`, when set, runs before each
// folder is listed or removed and may throw to stop the whole removal (a drive that went away);
// `beforeEntry`, when set, runs before each entry is removed and may throw to stop it as well.
void RemoveTree(const FolderPlace& folder, const std::wstring& name, DWORD attributes,
                const std::function<void()>& beforeFolder = {},
                const std::function<void()>& beforeEntry = {});

// Whether a listed attribute word is a folder to go into: a folder that is no reparse point.
bool IsPlainFolder(DWORD attributes);

// The path without the "\\?\" prefix, for messages.
std::string DisplayPath(const std::wstring& path);

}  // namespace dw::platform::windows
