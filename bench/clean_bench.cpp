// The whole clean of a VBS shortcut worm's stick (N hidden owner's files, a shortcut for each,
// the script) by `drivewarden-scan --assume-yes`, against clean_floor doing the same file-system
// work with the fewest calls. Sticks are ext4 on a loop device and NTFS through ntfs-3g (a
// folder on the local disk when no loop device can be had); the store of kept items is on the
// local disk for both. Runs are interleaved, the stick planted afresh and written back before
// each; medians are printed with their ratio, and the ratio at the largest N against the
// smallest (goals: each ratio within 1.5, the growth within 1.2).
//
// clean_bench [RUNS] [N...]
// clean_bench --plant ext4|ntfs N FOLDER: only plants a stick of N in FOLDER (to trace a clean).
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/shortcut_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(DW_BENCH_DIR) / "clean";

bool Run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// A stick: the folder it is mounted on and how it keeps attribute words.
struct Stick {
  std::string kind;
  fs::path root;
  bool ntfs = false;
};

void SetAttributes(const Stick& stick, const fs::path& path, unsigned value) {
  int done = 0;
  if (stick.ntfs) {
    const unsigned char be[4] = {0, 0, 0, static_cast<unsigned char>(value)};
    done = ::lsetxattr(path.c_str(), "system.ntfs_attrib_be", be, 4, 0);
  } else {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", value);
    done = ::lsetxattr(path.c_str(), "user.DOSATTRIB", text, std::strlen(text), 0);
  }
  if (done != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// Every root file hidden + system, a shortcut of its name beside it that starts the script and
// then the file; the script hidden + system.
void Plant(const Stick& stick, int n) {
  for (const auto& entry : fs::directory_iterator(stick.root)) {
    if (entry.path().filename() != "lost+found") fs::remove_all(entry.path());
  }
  const std::string office = std::string("PK\x03\x04\x14\x00\x06\x00", 8) + "[Content_Types].xml ";
  WriteWhole(stick.root / "helper.vbe", "#@~^XQMAAA==@#@&" + std::string(2000, 'x'));
  SetAttributes(stick, stick.root / "helper.vbe", 0x26);
  for (int i = 1; i <= n; ++i) {
    const std::string name = "Report " + std::to_string(i) + ".docx";
    WriteWhole(stick.root / name, office + std::string(600 + i % 400, 'd'));
    SetAttributes(stick, stick.root / name, 0x26);
    dw::fakes::ShortcutSpec spec;
    spec.idListPath = R"(C:\Windows\System32\cmd.exe)";
    spec.linkInfoPath = spec.idListPath;
    spec.arguments = "/c start helper.vbe&start \"" + name + "\"&exit";
    spec.iconLocation = R"(%SystemRoot%\System32\SHELL32.dll)";
    spec.iconIndex = 1;
    WriteWhole(stick.root / (name + ".lnk"), dw::fakes::WriteShortcut(spec));
    SetAttributes(stick, stick.root / (name + ".lnk"), 0x20);
  }
  ::sync();
}

// The wall time of one program run to its end, its output thrown away.
double Milliseconds(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envText = env;
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  std::vector<char*> envp;
  for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// The clean did its work: only the owner's files are left.
void CheckCleaned(const Stick& stick, int n, const char* who) {
  int left = 0;
  for (const auto& entry : fs::directory_iterator(stick.root)) {
    const std::string name = entry.path().filename().string();
    if (name == "lost+found") continue;
    if (name.ends_with(".lnk") || name.ends_with(".vbe")) {
      std::fprintf(stderr, "%s left %s on %s\n", who, name.c_str(), stick.kind.c_str());
      std::exit(1);
    }
    ++left;
  }
  if (left != n) {
    std::fprintf(stderr, "%s left %d of %d owner's files on %s\n", who, left, n,
                 stick.kind.c_str());
    std::exit(1);
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Mounts an image of `kind` on `mountPoint`; false when this machine cannot.
bool MountImage(const std::string& kind, const fs::path& image, const fs::path& mountPoint) {
  fs::create_directories(mountPoint);
  ::umount2(mountPoint.c_str(), MNT_DETACH);
  fs::remove(image);
  const std::string make = kind == "ext4" ? "truncate -s 512M " + Quoted(image) +
                                                " && PATH=$PATH:/usr/sbin:/sbin mkfs.ext4 -q -F " +
                                                Quoted(image)
                                          : "truncate -s 512M " + Quoted(image) +
                                                " && PATH=$PATH:/usr/sbin:/sbin mkntfs -F -Q -f " +
                                                Quoted(image) + " >/dev/null 2>&1";
  if (!Run(make)) return false;
  const std::string mount = kind == "ext4" ? "mount -o loop,user_xattr " + Quoted(image) + " " +
                                                 Quoted(mountPoint) + " 2>/dev/null"
                                           : "ntfs-3g " + Quoted(image) + " " + Quoted(mountPoint);
  return Run(mount);
}

void Unmount(const Stick& stick) {
  if (stick.ntfs) {
    Run("fusermount -u " + Quoted(stick.root) + " 2>/dev/null || umount -l " + Quoted(stick.root) +
        " 2>/dev/null");
  } else {
    ::umount2(stick.root.c_str(), MNT_DETACH);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--plant") {
    Plant({argv[2], argv[4], std::string(argv[2]) == "ntfs"}, std::atoi(argv[3]));
    return 0;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100, 1000, 10000};
  const fs::path home = kData / "home";
  const fs::path floorStore = kData / "floor-store";

  std::vector<Stick> sticks;
  for (const std::string kind : {"ext4", "ntfs"}) {
    Stick stick{kind, kData / (kind + "-mnt"), kind == "ntfs"};
    if (!MountImage(kind, kData / (kind + ".img"), stick.root)) {
      if (kind == "ntfs") {
        std::printf("ntfs: no ntfs-3g mount here, left out\n");
        continue;
      }
      // A folder on the local disk stands in when loop devices need rights this user lacks.
      stick.kind = "ext4 (a folder on the local disk)";
    }
    sticks.push_back(stick);
  }

  std::printf("clean of a VBS worm stick, %d runs each, interleaved, medians\n", runs);
  for (const Stick& stick : sticks) {
    std::vector<double> ratios;
    for (const int n : sizes) {
      std::vector<double> ours, floor;
      for (int run = 0; run < runs; ++run) {
        fs::remove_all(home);
        fs::create_directories(home);
        Plant(stick, n);
        ours.push_back(Milliseconds({DW_SCAN_PROGRAM, "--assume-yes", stick.root.string()},
                                    {"HOME=" + home.string(), "XDG_DATA_HOME=" + home.string()}));
        CheckCleaned(stick, n, "drivewarden-scan");
        fs::remove_all(floorStore);
        Plant(stick, n);
        floor.push_back(
            Milliseconds({DW_FLOOR_PROGRAM, stick.root.string(), floorStore.string()}, {}));
        CheckCleaned(stick, n, "clean_floor");
      }
      const double oursMs = Median(ours);
      const double floorMs = Median(floor);
      ratios.push_back(oursMs / floorMs);
      std::printf("%s, N = %d: ours %.1f ms, floor %.1f ms, ratio %.2f (goal <= 1.5)\n",
                  stick.kind.c_str(), n, oursMs, floorMs, ratios.back());
      std::fflush(stdout);
    }
    if (ratios.size() > 1) {
      std::printf("%s: ratio at N = %d against N = %d: %.2f (goal <= 1.2)\n", stick.kind.c_str(),
                  sizes.back(), sizes.front(), ratios.back() / ratios.front());
    }
    Unmount(stick);
  }
  fs::remove_all(home);
  fs::remove_all(floorStore);
  return 0;
}
