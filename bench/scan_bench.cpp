// Times a scan that answers No to everything on a root of plain files on the local disk, against
// the floor for that work: one listing of the folder and the cheapest attribute read per entry.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "fakes/shortcut_writer.h"
#include "platform/linux/linux_file_system.h"
#include "platform/worm_review.h"
#include "scan/drive_scan.h"

namespace {

using namespace dw;

class NoDialogs : public platform::Dialogs {
 public:
  platform::Answer Ask(const std::string&, const std::string&, const std::string&) override {
    return platform::Answer::kNo;
  }
  platform::Answer AskNoByDefault(const std::string&, const std::string&) override {
    return platform::Answer::kNo;
  }
  void ShowMessage(const std::string&, const std::string&) override {}
  void ShowFailureReport(const std::string&) override {}
};

class StillClock : public platform::Clock {
 public:
  platform::LocalDateTime Now() override { return {2021, 8, 31, 15, 5, 9}; }
  platform::LocalDateTime Local(std::int64_t) override { return {2021, 8, 31, 15, 5, 9}; }
  std::string ShortDate(const platform::LocalDateTime&) override { return "8/31/2021"; }
  std::string LongTime(const platform::LocalDateTime&) override { return "3:05:09 PM"; }
  double Seconds() override { return 0; }
};

class NullCaption : public platform::CaptionControl {
 public:
  std::string Caption() const override { return {}; }
  void SetCaption(const std::string&) override {}
};

class NullHistory : public platform::HistoryListControl {
 public:
  void AddColumn(const std::string&) override {}
  void SetFirstColumnWidth(double) override {}
  void AddItem(const std::string&) override {}
  void ClearItems() override {}
  std::size_t ItemCount() const override { return 0; }
};

// A root of `count` plain files, made once per size under the build folder (the local disk).
std::string RootOf(int count) {
  const std::string root = std::string(DW_BENCH_DIR) + "/root-" + std::to_string(count);
  if (std::filesystem::exists(root + "/done")) return root;
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  for (int i = 0; i < count; ++i) {
    const int fd = ::open((root + "/file" + std::to_string(i) + ".dat").c_str(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
  const int done = ::open((root + "/done").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (done >= 0) ::close(done);
  return root;
}

void WriteWhole(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::write(fd, bytes.data(), bytes.size()) < 0) std::perror(path.c_str());
  ::close(fd);
}

// A root of `count` entries as a shortcut worm leaves it: one in ten a shortcut that starts the
// worm's script and then the owner's file of its name, the script itself, and plain files.
std::string WormRootOf(int count) {
  const std::string root = std::string(DW_BENCH_DIR) + "/worm-root-" + std::to_string(count);
  if (std::filesystem::exists(root + "/done")) return root;
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  WriteWhole(root + "/helper.vbe", "' script");
  for (int i = 1; i < count; ++i) {
    const std::string name = "Holiday " + std::to_string(i) + ".jpg";
    if (i % 10 != 0) {
      WriteWhole(root + "/" + name, "");
      continue;
    }
    dw::fakes::ShortcutSpec spec;
    spec.idListPath = R"(C:\Windows\System32\cmd.exe)";
    spec.linkInfoPath = spec.idListPath;
    spec.arguments = "/c start helper.vbe&start \"" + name + "\"&exit";
    WriteWhole(root + "/" + name + ".lnk", dw::fakes::WriteShortcut(spec));
  }
  WriteWhole(root + "/done", "");
  return root;
}

// A root of `count` files with the worms' attribute value (hidden and system), half of them
// programs by their content and half the owner's text, on a drive with no worm.
std::string MarkedRootOf(int count) {
  const std::string root = std::string(DW_BENCH_DIR) + "/marked-root-" + std::to_string(count);
  if (std::filesystem::exists(root + "/done")) return root;
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  for (int i = 0; i < count; ++i) {
    const std::string path = root + "/file" + std::to_string(i) + (i % 2 ? ".exe" : ".txt");
    WriteWhole(path, i % 2 ? "MZ\x90 program" : "the owner's notes");
    if (::lsetxattr(path.c_str(), "user.DOSATTRIB", "0x26", 4, 0) != 0) std::perror(path.c_str());
  }
  WriteWhole(root + "/done", "");
  return root;
}

// Shows nothing and leaves all, as Escape does.
class LeaveAllReview : public platform::WormReview {
 public:
  platform::ReviewAnswer Show(const platform::ReviewRequest& request) override {
    rows = 0;
    for (const auto& group : request.groups) rows += group.rows.size();
    return {};
  }
  std::size_t rows = 0;
};

// A scan on the local disk that answers No to every question and shows nothing; a review, when
// given, is left as it is.
struct QuietScan {
  explicit QuietScan(platform::WormReview* review = nullptr) { services.review = review; }
  void Run(const std::string& root) { scan::StartScanning(services, caption, history, root); }

  platform::linux_backend::LinuxFileSystem fs;
  NoDialogs dialogs;
  StillClock clock;
  NullCaption caption;
  NullHistory history;
  scan::ScanServices services{fs, dialogs, clock, "/dev/null"};
};

void BM_ScanAnsweringNo(benchmark::State& state) {
  const std::string root = RootOf(static_cast<int>(state.range(0)));
  QuietScan scan;
  for (auto _ : state) scan.Run(root);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same on a root of shortcut worms: every root shortcut is read once, and each worm
// shortcut and the script are asked about.
void BM_WormScanAnsweringNo(benchmark::State& state) {
  const std::string root = WormRootOf(static_cast<int>(state.range(0)));
  QuietScan scan;
  for (auto _ : state) scan.Run(root);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Marked files asked about one by one, each answered No.
void BM_MarkedScanOneByOne(benchmark::State& state) {
  const std::string root = MarkedRootOf(static_cast<int>(state.range(0)));
  QuietScan scan;
  for (auto _ : state) scan.Run(root);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same files put into one review, each row's tick judged from its content and by the
// owner's-file guard, and left as they are.
void BM_MarkedScanReviewed(benchmark::State& state) {
  const std::string root = MarkedRootOf(static_cast<int>(state.range(0)));
  LeaveAllReview review;
  QuietScan scan(&review);
  for (auto _ : state) scan.Run(root);
  if (review.rows != static_cast<std::size_t>(state.range(0))) state.SkipWithError("rows missing");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Its floor: the listing with the xattr and the inode per entry, and each shortcut read whole.
void BM_WormFloor(benchmark::State& state) {
  const std::string root = WormRootOf(static_cast<int>(state.range(0)));
  char bytes[4096];
  for (auto _ : state) {
    DIR* dir = ::opendir(root.c_str());
    std::size_t found = 0;
    char value[64];
    while (const dirent* d = ::readdir(dir)) {
      const std::string path = root + "/" + d->d_name;
      if (::lgetxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value) > 0) ++found;
      struct stat st {};
      if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) found += st.st_nlink;
      const std::string_view name(d->d_name);
      if (name.size() > 4 && name.substr(name.size() - 4) == ".lnk") {
        const int fd = ::openat(::dirfd(dir), d->d_name, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
          found += static_cast<std::size_t>(::read(fd, bytes, sizeof bytes));
          ::close(fd);
        }
      }
    }
    ::closedir(dir);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: list the folder once, and per entry the cheapest call that yields its attributes
// on this file system (its inode, for the read-only bit; plain files carry no DOS xattr here).
void BM_Floor(benchmark::State& state) {
  const std::string root = RootOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DIR* dir = ::opendir(root.c_str());
    std::size_t readOnly = 0;
    while (const dirent* d = ::readdir(dir)) {
      struct stat st {};
      if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          (st.st_mode & S_IWUSR) == 0) {
        ++readOnly;
      }
    }
    ::closedir(dir);
    benchmark::DoNotOptimize(readOnly);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor once more, with the DOS attribute xattr looked for as well, as a Samba share needs.
void BM_FloorWithXattr(benchmark::State& state) {
  const std::string root = RootOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DIR* dir = ::opendir(root.c_str());
    std::size_t found = 0;
    char value[64];
    while (const dirent* d = ::readdir(dir)) {
      const std::string path = root + "/" + d->d_name;
      if (::lgetxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value) > 0) ++found;
      struct stat st {};
      if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) found += st.st_nlink;
    }
    ::closedir(dir);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ScanAnsweringNo)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWithXattr)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WormScanAnsweringNo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WormFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkedScanOneByOne)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkedScanReviewed)->Arg(10000)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each scan's ratio to its floors, in wall time and in CPU time:
// on a machine shared with other work the wall times of two runs can differ by half, while the
// CPU each spends stays put.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        times_[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    for (const char* size : {"10000", "60000"}) {
      const std::string scan = std::string("BM_ScanAnsweringNo/") + size;
      PrintRatio(std::string(size) + " files, to the floor", scan, std::string("BM_Floor/") + size);
      PrintRatio(std::string(size) + " files, to the floor with xattr", scan,
                 std::string("BM_FloorWithXattr/") + size);
    }
    for (const char* size : {"10000", "100000"}) {
      PrintRatio(std::string(size) +
                     " entries, a tenth of them worm shortcuts naming files that "
                     "are not there, to their floor",
                 std::string("BM_WormScanAnsweringNo/") + size,
                 std::string("BM_WormFloor/") + size);
    }
  }

 private:
  struct Times {
    double wall;
    double cpu;
  };
  void PrintRatio(const std::string& what, const std::string& scan,
                  const std::string& floor) const {
    const auto s = times_.find(scan);
    const auto f = times_.find(floor);
    if (s == times_.end() || f == times_.end()) return;
    std::printf("%s: wall %.2f / %.2f ms = %.2f; CPU %.2f / %.2f ms = %.2f\n", what.c_str(),
                s->second.wall, f->second.wall, s->second.wall / f->second.wall, s->second.cpu,
                f->second.cpu, s->second.cpu / f->second.cpu);
  }

  std::map<std::string, Times> times_;
};

}  // namespace

// The peak resident size of this process so far, in KiB: its own memory's high-water mark, which
// a fresh program starts anew.
long PeakKiB() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

// One scan of a worm root in a fresh process, for its peak memory; a root of 0 scans nothing.
int ScanOnce(int count) {
  if (count > 0) QuietScan().Run(WormRootOf(count));
  std::printf("%ld\n", PeakKiB());
  return 0;
}

// The most memory one scan of a worm root takes, per entry: the peak resident size of a fresh
// copy of this program that scans once, less that of one that does nothing.
void PrintMemoryPerEntry(int count) {
  WormRootOf(count);
  const auto peakOf = [](int scanned) {
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --scan-once=" + std::to_string(scanned);
    FILE* child = ::popen(command.c_str(), "r");
    long kib = -1;
    if (child != nullptr) {
      if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
      ::pclose(child);
    }
    return static_cast<double>(kib);
  };
  const double idle = peakOf(0);
  const double scanned = peakOf(count);
  std::printf("%d entries of a worm root: %.0f KiB at the peak of a scan, %.3f KiB per entry\n",
              count, scanned - idle, (scanned - idle) / count);
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]).rfind("--scan-once=", 0) == 0) {
    return ScanOnce(std::atoi(argv[1] + 12));
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  for (const int count : {10000, 100000}) PrintMemoryPerEntry(count);
  benchmark::Shutdown();
  return 0;
}
