#pragma once

#include <string>

#include "platform/file_system.h"

namespace dw::scan {

// True when the path's last change time can be read; never fails.
bool PathExists(platform::FileSystem& fs, const std::string& path);

// True when the path's attributes can be read and have the directory bit; never fails.
bool IsFolder(platform::FileSystem& fs, const std::string& path);

// True when the path is a file that a directory search without an attribute filter finds:
// hidden files, system files and folders count as absent. Never fails.
bool OrdinaryFileExists(platform::FileSystem& fs, const std::string& path);

// The marker returned in place of the contents of a zero-length file.
inline constexpr const char* kEmptyFileMarker = "empty file";

// The whole text of a file: empty when the path does not exist, the marker for a zero-length
// file. Read failures pass to the caller.
std::string ReadTextFile(platform::FileSystem& fs, const std::string& path);

}  // namespace dw::scan
