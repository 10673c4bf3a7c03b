#include "platform/windows/windows_process_list.h"

#include <windows.h>
// After <windows.h>, whose types they use.
#include <tlhelp32.h>
#include <winternl.h>

#include <cstddef>

#include "platform/platform_error.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

namespace {

// Closes a handle when it goes.
struct Handle {
  HANDLE h = nullptr;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

std::string ImagePath(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
  path.resize(size);
  return WideToUtf8(path);
}

// The command line as the process holds it: asked of the system where it answers (Windows 8.1
// and later), else read from the process's own parameters.
std::string CommandLine(HANDLE process) {
  constexpr auto kProcessCommandLineInformation = static_cast<PROCESSINFOCLASS>(60);
  ULONG needed = 0;
  NTSTATUS status =
      NtQueryInformationProcess(process, kProcessCommandLineInformation, nullptr, 0, &needed);
  if (needed >= sizeof(UNICODE_STRING) && needed < (1u << 20)) {
    std::vector<std::byte> buffer(needed);
    status = NtQueryInformationProcess(process, kProcessCommandLineInformation, buffer.data(),
                                       needed, &needed);
    if (status >= 0) {
      const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
      return WideToUtf8(std::wstring(text->Buffer, text->Length / sizeof(wchar_t)));
    }
  }
  PROCESS_BASIC_INFORMATION basic{};
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) <
          0 ||
      basic.PebBaseAddress == nullptr) {
    return {};
  }
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, &read) ||
      peb.ProcessParameters == nullptr ||
      !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters, &read)) {
    return {};
  }
  const UNICODE_STRING& line = parameters.CommandLine;
  if (line.Buffer == nullptr || line.Length == 0) return {};
  std::wstring text(line.Length / sizeof(wchar_t), L'\0');
  if (!ReadProcessMemory(process, line.Buffer, text.data(), line.Length, &read)) return {};
  return WideToUtf8(text);
}

std::uint64_t StartTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

std::vector<RunningProgram> RunningPrograms() {
  Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.h == INVALID_HANDLE_VALUE) ThrowLastError();
  std::vector<RunningProgram> programs;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32FirstW(snapshot.h, &entry); more;
       more = Process32NextW(snapshot.h, &entry)) {
    if (entry.th32ProcessID == 0 || entry.th32ProcessID == self) continue;
    RunningProgram program;
    program.id = entry.th32ProcessID;
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE,
                               entry.th32ProcessID));
    if (process.h == nullptr) {
      process.h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    }
    if (process.h != nullptr) {
      program.program = ImagePath(process.h);
      program.commandLine = CommandLine(process.h);
      program.startTime = StartTime(process.h);
    }
    Handle ending(OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
    program.mayEnd = ending.h != nullptr;
    programs.push_back(std::move(program));
  }
  return programs;
}

void EndProcess(const RunningProgram& program) {
  const std::uint32_t id = program.id;
  Handle process(
      OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (process.h == nullptr) ThrowLastError();
  // The review may have waited long: the id may belong to another process by now.
  if (StartTime(process.h) != program.startTime || ImagePath(process.h) != program.program) {
    throw PlatformError("Process " + std::to_string(id) +
                        " is no longer the program that was found; it was not ended.");
  }
  if (!TerminateProcess(process.h, 1)) ThrowLastError();
  if (WaitForSingleObject(process.h, 10000) != WAIT_OBJECT_0) {
    throw PlatformError("Process " + std::to_string(id) + " did not end in 10 seconds.");
  }
}

}  // namespace dw::platform::windows
