// The least work a root scan on a FAT drive can do: one listing of the folder and one attribute
// ioctl per entry. Prints the time it took, so the scanner's time on the same drive can be set
// against it.
//   attribute_floor FOLDER           -> "floor <ms> ms, <entries> entries, <suspicious> suspicious"
//   attribute_floor --time PROGRAM...  -> runs PROGRAM and prints "run <ms> ms"
#include <dirent.h>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

int Floor(const char* folder) {
  const auto start = std::chrono::steady_clock::now();
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) {
    std::perror(folder);
    return 1;
  }
  const int dirFd = ::dirfd(dir);
  long entries = 0;
  long suspicious = 0;
  while (const dirent* d = ::readdir(dir)) {
    if (d->d_name[0] == '.' && (d->d_name[1] == '\0' || std::strcmp(d->d_name, "..") == 0)) {
      continue;
    }
    ++entries;
    const int fd = ::openat(dirFd, d->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    std::uint32_t attributes = 0;
    if (::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attributes) == 0) {
      switch (attributes & 0x3f) {
        case 3:
        case 6:
        case 7:
        case 38:
        case 39:
          ++suspicious;
          break;
        default:
          break;
      }
    }
    ::close(fd);
  }
  ::closedir(dir);
  std::printf("floor %.1f ms, %ld entries, %ld suspicious\n", MillisecondsSince(start), entries,
              suspicious);
  return 0;
}

int Time(char** argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::execv(argv[0], argv);
    std::perror(argv[0]);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::printf("run %.1f ms\n", MillisecondsSince(start));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--time") == 0) return Time(argv + 2);
  if (argc != 2) {
    std::fprintf(stderr, "usage: attribute_floor FOLDER | --time PROGRAM [ARGS...]\n");
    return 2;
  }
  return Floor(argv[1]);
}
