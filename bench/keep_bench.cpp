// Keeping a Recycler folder of 10,000 small files, against copying the same tree with `cp -r`
// (and with `cp -r` followed by `sync -f`, as keeping writes through to the disk),
// the floor for that work. Both read the same tree from the page cache and write to the same
// disk; the median of several runs each is printed with their ratio (goal: within 1.25x of
// `cp -r` then `sync -f`).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "keep/folder_root.h"
#include "keep/keeper.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"

namespace {

using namespace dw;
namespace fs = std::filesystem;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

void MakeRecycler(const fs::path& drive) {
  const fs::path recycler = drive / "Recycler";
  if (fs::exists(recycler / "S-99" / "f99.dat")) return;
  fs::remove_all(recycler);
  for (int d = 0; d < kFolders; ++d) {
    const fs::path folder = recycler / ("S-" + std::to_string(d));
    fs::create_directories(folder);
    for (int f = 0; f < kFilesPerFolder; ++f) {
      std::ofstream out(folder / ("f" + std::to_string(f) + ".dat"), std::ios::binary);
      out << std::string(200 + (d * 31 + f * 17) % 3800, static_cast<char>('a' + f % 26));
    }
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <class Work>
double Milliseconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const fs::path data = DW_BENCH_DIR;
  const fs::path drive = data / "drive";
  const fs::path copies = data / "copies";
  const fs::path store = data / "store";
  fs::create_directories(drive);
  MakeRecycler(drive);

  platform::linux_backend::LinuxFileSystem files;
  std::unique_ptr<platform::OpenedRoot> opened;
  std::string rootKind = "the Linux backend's held root";
  try {
    opened = files.OpenRoot(drive.string());
  } catch (const std::exception&) {
    opened = std::make_unique<testing::FolderRoot>(drive.string());
    rootKind = "a plain folder walk (no held root in this build)";
  }
  platform::linux_backend::LinuxHostFiles hostFiles;
  platform::linux_backend::LinuxSha256 sha;
  platform::linux_backend::LinuxDriveSource driveSource;
  platform::linux_backend::LinuxDrivePlaces places(driveSource);
  keep::Keeper keeper({hostFiles, sha, places, store.string(), {}});

  std::vector<double> keepTimes, copyTimes, syncedCopyTimes;
  const std::string command =
      "cp -r '" + (drive / "Recycler").string() + "' '" + (copies / "Recycler").string() + "'";
  for (int run = 0; run < runs; ++run) {
    fs::remove_all(copies);
    fs::create_directories(copies);
    ::sync();
    copyTimes.push_back(Milliseconds([&] {
      if (std::system(command.c_str()) != 0) std::abort();
    }));
    // Keeping writes its copy through to the disk, so the fair floor does too.
    fs::remove_all(copies);
    fs::create_directories(copies);
    ::sync();
    syncedCopyTimes.push_back(Milliseconds([&] {
      if (std::system((command + " && sync -f '" + copies.string() + "'").c_str()) != 0) {
        std::abort();
      }
    }));
    fs::remove_all(store);
    ::sync();
    keepTimes.push_back(Milliseconds([&] {
      keeper.Keep(*opened, drive.string(), "Recycler", "E:\\Recycler", true,
                  scan::KeptKind::kRuled);
    }));
  }
  fs::remove_all(copies);
  fs::remove_all(store);
  const double keepMs = Median(keepTimes);
  const double copyMs = Median(copyTimes);
  const double syncedCopyMs = Median(syncedCopyTimes);
  std::printf("Recycler of %d small files in %d folders, %s, %d runs, medians\n",
              kFolders * kFilesPerFolder, kFolders, rootKind.c_str(), runs);
  std::printf("keep: %.1f ms\n", keepMs);
  std::printf("cp -r: %.1f ms, ratio %.2f\n", copyMs, keepMs / copyMs);
  std::printf("cp -r then sync -f: %.1f ms, ratio %.2f (goal <= 1.25)\n", syncedCopyMs,
              keepMs / syncedCopyMs);
  return 0;
}
