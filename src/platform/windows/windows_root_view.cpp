/*
 * Answers questions about what a root folder holds, reading whole listings through the handle that
 * Held() returns and reaching single entries by path or through OpenEntry on place_. Names are
 * UTF-8 at the interface and wide inside, so listings are converted on the way out and wanted
 * names on the way in. The searches compare without regard to letter case, and HasFile and
 * StoredName also go through LongNameOf, which turns a short name into the stored one. A search
 * that finds nothing returns an empty list, false or no value, while other system errors are
 * thrown.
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

// Looking at the held root: listings, attributes, facts, a file's head, names as stored.

namespace dw::platform::windows {

using namespace root_entries;

namespace {

// The long name the system finds for `name` in `folder` (a short name or another letter case
// leads to it), or empty when it finds none. Names with wildcards are never looked up.
std::optional<std::wstring> LongNameOf(const std::wstring& folder, const std::wstring& name) {
  // FindFirstFileExW takes these characters as a pattern, so a name holding one could come back as
  // some other entry's name.
  if (!IsReachableName(name) || name.find_first_of(L"*?<>\"") != std::wstring::npos) {
    return std::nullopt;
  }
  WIN32_FIND_DATAW data{};
  // FindExInfoBasic leaves out the short alternate name, since only cFileName is used below.
  HANDLE found = FindFirstFileExW(JoinName(folder, name).c_str(), FindExInfoBasic, &data,
                                  FindExSearchNameMatch, nullptr, 0);
  if (found == INVALID_HANDLE_VALUE) {
    // The error is read at once, before another call can replace it. These five codes mean that no
    // such name exists; other codes, such as access denied, are thrown so that an unreadable
    // folder is not taken for one without the name.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
        error == ERROR_NO_MORE_FILES) {
      return std::nullopt;
    }
    ThrowError(error);
  }
  // Closed before the name is judged, so neither return below leaves the search handle open.
  FindClose(found);
  const std::wstring stored = data.cFileName;
  if (!IsReachableName(stored)) return std::nullopt;
  return stored;
}

// `wanted` when the listing holds it in any letter case, else the long name the system finds
// for it (a short name below the root), else `wanted` as it is.
std::wstring ListedSpelling(const std::wstring& folder, const std::vector<RawEntry>& entries,
                            const std::wstring& wanted) {
  // With "Thesis.docx" listed, "THESIS.DOCX" comes back unchanged, because the caller compares
  // without letter case anyway. "THESIS~1.DOC" matches no listed name and goes to the system,
  // which may know it as a short name.
  for (const RawEntry& entry : entries) {
    if (CompareStringOrdinal(entry.name.c_str(), -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL) {
      return wanted;
    }
  }
  return LongNameOf(folder, wanted).value_or(wanted);
}

}  // namespace

std::vector<FolderEntry> WindowsOpenedRoot::List(bool folders) {
  std::vector<FolderEntry> result;
  for (const RawEntry& entry : ListOpenFolder(Held())) {
    // Keeps an entry when being a folder equals what was asked: with `folders` true, a file gives
    // false != true and is skipped.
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

// Reads the folder once for both kinds, in the order of the listing, where ListSubfolders and
// ListFiles would each read it again.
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

// An empty `wanted` matches nothing on either path. One non-ASCII byte in either name sends both
// through the wide comparison.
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

// Returns the stored spellings rather than `name`, so with "A.txt" and "a.TXT" side by side both
// are found. An empty name returns before the folder is read.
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
  // INVALID_FILE_ATTRIBUTES is the call's failure value, so an absent entry is thrown as an error
  // and never returned as a set of bits.
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  return attributes;
}

// Everything comes from a single attribute query, so the size, time and flags belong together. A
// folder keeps the default size, as the system gives no meaningful one for it.
EntryFacts WindowsOpenedRoot::Facts(const std::string& name) {
  const WIN32_FILE_ATTRIBUTE_DATA data = AttributeData(PathOf(name));
  EntryFacts facts;
  facts.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  facts.attributes = data.dwFileAttributes;
  if (!facts.isFolder) {
    // The size arrives as two 32-bit halves. The high one is widened before the shift, which would
    // otherwise overflow: high 1 and low 5 give 4294967301.
    facts.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                           data.nFileSizeLow);
  }
  facts.lastWrite = UnixSeconds(Ticks(data.ftLastWriteTime));
  return facts;
}

// Gives at most `limit` names but sets `total` to the full count: 12 entries with a limit of 5
// yield 5 names and a total of 12. When it throws, `total` is left as it was.
std::vector<std::string> WindowsOpenedRoot::FolderNames(const std::string& name, std::size_t limit,
                                                        std::size_t& total) {
  const std::wstring wide = Name(name);
  const DWORD attributes = GetFileAttributesW(JoinName(place_.path, wide).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError();
  if (!IsPlainFolder(attributes)) {
    throw PlatformError(HostLocation(name) + " is not a folder of this drive; it is not listed.");
  }
  // The inner block ends the folder handle's life once the listing is taken, before the names are
  // converted.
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

// Returns the first `limit` bytes, or fewer when the file is shorter; a limit of 0 reads nothing.
std::string WindowsOpenedRoot::ReadHead(const std::string& name, std::size_t limit) {
  FileHandle file =
      OpenEntry(place_, Name(name), FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
  // The attributes are asked of the open handle, so they describe the very file that is read
  // below, even if the name has meanwhile come to mean another one. Folders and reparse points are
  // refused.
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
    // Capping a request at 1 MiB also keeps the size within a DWORD. With a limit of 3 MiB and a
    // file of 10 bytes, the first read gives 10, the second gives 0 and ends the loop, and the
    // buffer shrinks to 10.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(limit - done, 1u << 20));
    if (!ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr)) ThrowLastError();
    if (read == 0) break;
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

// Walks the path part by part with a stack of folders still to search, and returns true at the
// first file that fits all parts. No parts means false.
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
    // Moved out before pop_back destroys it. A reference would not do, since push_back below may
    // move the stack's storage.
    Place place = std::move(pending.back());
    pending.pop_back();
    // Resolved anew in each folder, because a short name has a meaning only within the folder that
    // holds it.
    const std::wstring part = ListedSpelling(place.folder.path, place.entries, wanted[place.depth]);
    const bool last = place.depth + 1 == wanted.size();
    for (const RawEntry& entry : place.entries) {
      if (CompareStringOrdinal(entry.name.c_str(), -1, part.c_str(), -1, TRUE) != CSTR_EQUAL ||
          !IsReachableName(entry.name)) {
        continue;
      }
      // At the last part only a file counts; a folder of that name is passed over and the other
      // spellings are still tried.
      if (last) {
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return true;
        continue;
      }
      // Only plain folders are entered. Since this point is reached only before the last part,
      // depth + 1 stays a valid index into `wanted`.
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

// FolderNames and ReadHead put this text into the errors they throw; it is not used here to open
// anything.
std::string WindowsOpenedRoot::HostLocation(const std::string& name) const {
  return display_ + "\\" + name;
}

// Gives the name as the drive spells it, also for a short name or another letter case, and no
// value when nothing is found. Errors that do not mean "not found" come through from LongNameOf.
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
