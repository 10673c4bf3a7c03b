#pragma once

#include <memory>
#include <string>

namespace dw::platform::windows {

// Closes a Win32 handle; declared without <windows.h> so headers of the interfaces stay free of
// its macros.
struct HandleCloser {
  void operator()(void* handle) const;
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// A folder reached by path: the path as asked, for the calls that take paths, and the path the
// system resolved it to, for checking the entries reached under it.
struct FolderPlace {
  std::wstring path;
  std::wstring finalPath;
};

}  // namespace dw::platform::windows
