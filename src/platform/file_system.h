#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/folder_entry.h"
#include "platform/platform_error.h"

namespace dw::platform {

class OpenedRoot;

// The file operations the core needs. Paths are UTF-8 texts as the core composes them (a drive
// root such as "E:" followed by "\" and a name, or a plain folder path). Every failure throws
// PlatformError with the platform's description.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Holds a drive root ("E:", or a folder path) open for one scan; see opened_root.h. A file
  // system that cannot hold a folder open falls back to reaching it by its path again for every
  // call (path_opened_root.h).
  virtual std::unique_ptr<OpenedRoot> OpenRoot(const std::string& root);

  // Immediate subfolders of a folder (names only; attributes may be left empty), taken as a
  // snapshot in the order the file system yields them, so removals during a pass do not disturb it.
  virtual std::vector<FolderEntry> ListSubfolders(const std::string& folder) = 0;
  // Immediate files of a folder with their attribute words, as a snapshot like ListSubfolders.
  virtual std::vector<FolderEntry> ListFiles(const std::string& folder) = 0;

  // Attribute word of a path (file or folder), all bits.
  virtual std::uint32_t GetAttributes(const std::string& path) = 0;
  virtual void SetAttributes(const std::string& path, std::uint32_t attributes) = 0;
  // False when the drive holding `root` keeps attributes that cannot be read here (exFAT on a
  // Linux kernel without its attribute ioctls): the listings then leave them empty with no
  // error, and only the named threats can be found. Never throws.
  virtual bool AttributesReadable(const std::string& /*root*/) { return true; }

  // Names as stored of the files (not folders) in the folder whose names match the given one
  // the way FAT and NTFS match names (letter case ignored): in listing order, every spelling a
  // case-sensitive drive holds, as OpenedRoot::FindFiles finds them.
  virtual std::vector<std::string> FindFiles(const std::string& folder,
                                             const std::string& name) = 0;

  // Forced removals: read-only entries are removed too. A folder goes with everything in it;
  // a link is removed as itself and never followed.
  virtual void RemoveFile(const std::string& path) = 0;
  virtual void RemoveFolderTree(const std::string& path) = 0;
  // Plain deletion of a file, which fails on a read-only file where the platform says so.
  virtual void DeleteFile(const std::string& path) = 0;

  // Seconds since the Unix epoch of the path's last change.
  virtual std::int64_t LastWriteTime(const std::string& path) = 0;
  virtual std::int64_t FileLength(const std::string& path) = 0;

  // Whole text files in the code page the platform keeps its history in (the ANSI code page on
  // Windows, UTF-8 elsewhere), converted to and from UTF-8 at this edge.
  virtual std::string ReadWholeText(const std::string& path) = 0;
  // Opens for appending (creating the file when absent), writes, closes.
  virtual void AppendText(const std::string& path, const std::string& text) = 0;

  // Appends `line` and CR LF to a text file like AppendText, as one whole line: it starts on a
  // line of its own whatever the file's last bytes are (CR LF goes first when they are not CR LF),
  // and a write that fails part-way, as on a full disk, is undone, so no fragment is left for
  // the next line to be glued to.
  virtual void AppendLine(const std::string& path, const std::string& line) = 0;
};

}  // namespace dw::platform

// The held root, and the fallback OpenRoot with it, wherever FileSystem is seen.
#include "platform/opened_root.h"  // IWYU pragma: keep
