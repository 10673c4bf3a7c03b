// What the computer check's test under Wine needs that a shell cannot make: a program that
// just runs until it is ended (the worm's program on the computer), a shortcut file, and a
// stick the worm left whose program has this program's own bytes.
//   computer_fixture run [MARK]       runs until ended
//   computer_fixture lnk OUT TARGET ARGS
//   computer_fixture stick ROOT       plants the stick at ROOT ("W:")
#include <windows.h>
// For CommandLineToArgvW.
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/shortcut_writer.h"
#include "fakes/worm_sticks.h"
#include "platform/windows/text_encoding.h"

namespace {

namespace win = dw::platform::windows;

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) args.push_back(win::WideToUtf8(wide[i]));
  if (wide != nullptr) LocalFree(wide);
  return args;
}

bool Write(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(win::Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
      written == bytes.size();
  CloseHandle(file);
  return ok;
}

std::string OwnBytes() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int PlantStick(const std::string& root) {
  dw::fakes::WormStick stick = dw::fakes::WormStickNamed("plugx");
  for (dw::fakes::StickEntry& e : stick.entries) {
    if (e.path == "RECYCLER.BIN/files/AvastSvc.exe") e.bytes = OwnBytes();
  }
  for (const dw::fakes::StickEntry& e : stick.entries) {
    std::string path = root + "\\" + e.path;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    const bool ok = e.isFolder ? CreateDirectoryW(win::Utf8ToWide(path).c_str(), nullptr) != 0
                               : Write(path, e.bytes);
    if (!ok) {
      std::fprintf(stderr, "cannot make %s\n", path.c_str());
      return 1;
    }
  }
  for (const dw::fakes::StickEntry& e : stick.entries) {
    std::string path = root + "\\" + e.path;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    SetFileAttributesW(win::Utf8ToWide(path).c_str(),
                       e.attributes == 0 ? FILE_ATTRIBUTE_NORMAL : e.attributes);
  }
  return 0;
}

}  // namespace

int main() {
  const std::vector<std::string> args = Arguments();
  // Any word after "run" only marks the process, so a test finds its own among others.
  if (!args.empty() && args[0] == "run") {
    for (;;) Sleep(1000);
  }
  if (args.size() == 4 && args[0] == "lnk") {
    dw::fakes::ShortcutSpec spec;
    spec.idListPath = args[2];
    spec.linkInfoPath = args[2];
    spec.arguments = args[3];
    return Write(args[1], dw::fakes::WriteShortcut(spec)) ? 0 : 1;
  }
  if (args.size() == 2 && args[0] == "stick") return PlantStick(args[1]);
  std::fprintf(stderr, "usage: computer_fixture run [MARK] | lnk OUT TARGET ARGS | stick ROOT\n");
  return 2;
}
