/*
 * Asks Windows for the running executable's path, gives it as UTF-8 without a drive path's
 * long-path prefix, and cuts off the file name to get the folder.
 */
#include "platform/windows/application_paths.h"

#include <windows.h>

#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

std::string ProgramFilePath() {
  // The path may exceed MAX_PATH; grow until it fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) ThrowLastError();
    // A path that does not fit returns the full buffer size, so only a smaller length proves it
    // whole.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  if (path.rfind(L"\\\\?\\", 0) == 0 && path.rfind(L"\\\\?\\UNC\\", 0) != 0) path.erase(0, 4);
  return WideToUtf8(path);
}

std::string ApplicationFolder() {
  const std::string program = ProgramFilePath();
  const std::size_t slash = program.find_last_of('\\');
  if (slash == std::string::npos) return program;
  // "D:\drivewarden.exe" lives in "D:\", which keeps its backslash.
  if (slash == 2 && program[1] == ':') return program.substr(0, 3);
  return program.substr(0, slash);
}

}  // namespace dw::platform::windows
