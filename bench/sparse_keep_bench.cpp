// Keeping and restoring a 2 GB sparse Autorun.inf that holds three small data blocks, through
// the Linux backend's held root, on the local disk. Prints the median time of each and the room
// the kept copy and the restored file take (goal: well under a second, a few blocks each).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"

namespace {

using namespace dw;
namespace fs = std::filesystem;

// 2,147,483,648 bytes, one more than a 32-bit int holds, hence the unsigned long long literal.
constexpr std::uint64_t kSize = 2ull << 30;

// Sets the full length first and then writes only the data blocks, so the ranges in between are
// never written and can stay holes. O_TRUNC drops whatever an earlier file of that name held.
void MakeSparse(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  const std::string block(8000, 'd');
  bool written = ::ftruncate(fd, static_cast<off_t>(kSize)) == 0;
  // The offsets are 0, 1,073,754,169 and 2,147,475,648. The middle one is not a multiple of 4096,
  // and the last block ends exactly at kSize, so the length does not grow.
  for (const std::uint64_t at : {std::uint64_t{0}, kSize / 2 + 12345, kSize - block.size()}) {
    // After one failure `written` stays false and skips the remaining writes, but the descriptor
    // is still closed before the abort.
    written = written && ::pwrite(fd, block.data(), block.size(), static_cast<off_t>(at)) ==
                             static_cast<ssize_t>(block.size());
  }
  ::close(fd);
  if (!written) std::abort();
}

// What the disk holds for everything under `path`.
std::uint64_t HeldBytes(const fs::path& path) {
  std::uint64_t held = 0;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    struct stat st {};
    // lstat counts a symbolic link itself, not its target. Folders below `path` count too, but
    // `path` itself does not.
    if (::lstat(entry.path().c_str(), &st) == 0) held += static_cast<std::uint64_t>(st.st_blocks);
  }
  // st_blocks is in units of 512 bytes on Linux, whatever the file system's own block size.
  return held * 512;
}

// Needs at least one value; with an even number it returns the upper of the two middle ones.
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
  // atoi gives 0 for text that is no number, and max lifts that to one run, so the medians have a
  // value.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const fs::path data = fs::path(DW_BENCH_DIR) / "sparse";
  const fs::path drive = data / "drive";
  const fs::path store = data / "store";
  const fs::path back = data / "back";
  // An aborted run skips the cleanup at the end, so its leftovers go here.
  fs::remove_all(data);
  fs::create_directories(drive);

  platform::linux_backend::LinuxFileSystem files;
  // The folder must exist before it is opened. The root stays open across all runs, so the loop
  // replaces only the file inside it.
  const auto opened = files.OpenRoot(drive.string());
  platform::linux_backend::LinuxHostFiles hostFiles;
  platform::linux_backend::LinuxSha256 sha;
  platform::linux_backend::LinuxDriveSource driveSource;
  platform::linux_backend::LinuxDrivePlaces places(driveSource);
  const keep::StoreServices services{hostFiles, sha, places, store.string(), {}};

  std::vector<double> keepTimes, restoreTimes;
  std::uint64_t storeHeld = 0;
  std::uint64_t restoredHeld = 0;
  for (int run = 0; run < runs; ++run) {
    // Store and target start empty in every run, so the sizes measured below cover a single copy.
    fs::remove_all(store);
    fs::remove_all(back);
    fs::create_directories(back);
    MakeSparse(drive / "Autorun.inf");
    ::sync();
    keep::Keeper keeper(services);
    // The time includes removing the original, as the printed label says.
    keepTimes.push_back(Milliseconds([&] {
      keeper.Keep(*opened, drive.string(), "Autorun.inf", "E:\\Autorun.inf", false,
                  scan::KeptKind::kRuled);
      opened->RemoveFile("Autorun.inf");
    }));
    storeHeld = HeldBytes(store);
    keep::KeptStore kept(services);
    restoreTimes.push_back(Milliseconds([&] {
      // The id comes from the keeper that has just kept the file, so it must outlive this call. A
      // failed restore aborts rather than being timed as a success.
      if (kept.Restore(keeper.LastId(), back.string()) != keep::RestoreOutcome::kRestored) {
        std::abort();
      }
    }));
    // Overwritten on each run: the sizes printed are the last run's, while the times are medians.
    restoredHeld = HeldBytes(back);
  }
  fs::remove_all(data);
  std::printf("Sparse Autorun.inf of %llu bytes with three 8000-byte blocks, %d runs, medians\n",
              static_cast<unsigned long long>(kSize), runs);
  std::printf("keep and remove: %.1f ms; the store holds %llu bytes\n", Median(keepTimes),
              static_cast<unsigned long long>(storeHeld));
  std::printf("restore: %.1f ms; the restored file holds %llu bytes\n", Median(restoreTimes),
              static_cast<unsigned long long>(restoredHeld));
  return 0;
}
