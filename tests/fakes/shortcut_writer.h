#pragma once

#include <cstdint>
#include <string>

namespace dw::fakes {

// What a test shortcut holds. Empty strings are left out of the file. Text is UTF-8.
struct ShortcutSpec {
  // A drive path ("C:\Windows\system32\cmd.exe", or "C:\" alone), written as a target ID list
  // of This PC, the volume and one file entry per name.
  std::string idListPath;
  // A drive path, written as the link info's local base path, or a UNC path
  // ("\\server\share\dir\file"), written as its network share and common path suffix.
  std::string linkInfoPath;
  std::string environmentTarget;  // at most 259 characters
  std::string name, relativePath, workingFolder, arguments, iconLocation;
  std::int32_t iconIndex = 0;
  bool unicode = true;  // string data and link info in UTF-16 (else Windows-1252 only)
  std::uint32_t fileAttributes = 0x20;  // 0x10 makes the last ID list item a folder
  std::uint32_t showCommand = 1;        // 1: normal window, 7: minimized without focus
};

// A shortcut file laid out as Windows 10 writes one: header, ID list whose file entries carry
// short names and version 9 0xBEEF0004 blocks with the long names, link info, string data,
// environment variable block, terminal block. Characters Windows-1252 lacks become "?" in the
// ANSI forms. Throws std::invalid_argument for paths of other shapes and std::length_error for
// text longer than the format holds.
std::string WriteShortcut(const ShortcutSpec& spec);

}  // namespace dw::fakes
