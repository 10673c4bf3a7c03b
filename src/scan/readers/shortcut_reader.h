#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/root_tree_reader.h"

namespace dw::scan {

// What a Windows shell link (.lnk) file says about its target. The reader never resolves the
// link and never loads its icon; it only reports what the file holds. Fields report every part
// present, whether or not the link flags tell Windows to use it. All text is UTF-8 and ends
// where the stored string has a NUL, as Windows reads it.
struct Shortcut {
  bool readable = false;
  std::string problem;  // plain English why it could not be read; empty when readable
  std::uint32_t linkFlags = 0;
  std::uint32_t fileAttributes = 0;  // the target's attributes as the header records them
  std::int32_t iconIndex = 0;
  std::uint32_t showCommand = 0;  // the window state the target starts in (7: minimized, inactive)
  // The path the target ID list leads to, such as "C:\Windows\system32\cmd.exe": the drive of a
  // volume item, a network share, then the names of the file entries (long names where the item
  // holds one, else short names). Items of other kinds add nothing. Empty when there is no list
  // or it names no file system place (This PC, the Recycle Bin).
  std::string idListPath;
  // The class identifier of the list's first item when that is a root folder, such as
  // "{20D04FE0-3AEA-1069-A2D8-08002B30309D}" for This PC; empty otherwise.
  std::string idListRoot;
  // The link info's local base path (or network share name) followed by its common path suffix,
  // Unicode forms preferred; empty when there is no link info.
  std::string linkInfoPath;
  std::string environmentTarget;  // the target with environment variables (block 0xA0000001)
  std::string iconEnvironment;    // the icon location with environment variables (0xA0000007)
  std::string name, relativePath, workingFolder, arguments, iconLocation;  // string data

  // The target paths found, most trustworthy first (link info, ID list, environment target,
  // relative path), without empty ones and without repeats (letter case of ASCII letters aside,
  // as Windows names ignore it).
  std::vector<std::string> Targets() const;
};

// Reads a shortcut file front to back as far as Windows reads it, whatever the file's size, in
// bounded memory: what lies in blocks Windows passes over, and anything after the terminal
// block, is skipped unkept. Never throws on any content: a malformed file gives readable=false
// with a problem text. Every size, offset and count in the file is checked against the bytes
// there; nothing outside them is read. What `content` throws on a failed read reaches the
// caller.
Shortcut ReadShortcut(platform::ContentReader& content);
Shortcut ReadShortcut(std::string_view bytes);

}  // namespace dw::scan
