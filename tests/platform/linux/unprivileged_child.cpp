/*
 * Runs a piece of a test in a forked child, either without root's rights or with a changed
 * environment, and brings its text back through a pipe. InChild does the work, and the two public
 * runners differ only in the preparation they pass: a non-empty text from it stops the body and
 * becomes the result. Only that text returns, so a check that fails inside the child must be
 * reported in it. The other two functions find or hand over files that the unprivileged user can
 * reach.
 */
#include "platform/linux/unprivileged_child.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace dw::testing {

namespace {

// The error text in AsUnprivilegedUser spells this number out, so change both together.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // A pipe may take only part of the text, so the loop goes on from the bytes already written.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string ScratchBaseForAnyUser() {
  std::filesystem::create_directories(DW_SCRATCH_DIR);
  // Resolves links, so the loop climbs the folders that are really passed through.
  std::filesystem::path folder = std::filesystem::canonical(DW_SCRATCH_DIR);
  for (std::filesystem::path p = folder;; p = p.parent_path()) {
    struct stat st {};
    // Another user needs search permission on each folder up to the root; one without it is enough
    // to choose /var/tmp.
    if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return "/var/tmp";
    // The parent of the root is the root itself, so the loop must end here.
    if (p == p.root_path()) break;
  }
  return folder.string();
}

void HandToUnprivilegedUser(const std::string& path) {
  if (::geteuid() != 0) return;
  if (::lchown(path.c_str(), kNobody, kNoGroup) != 0) {
    throw std::runtime_error("cannot hand " + path + " over: " + std::strerror(errno));
  }
  struct stat st {};
  // lstat keeps a link to a folder from being followed, so nothing outside the tree changes owner.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    HandToUnprivilegedUser(entry.path().string());
  }
}

namespace {

// Runs `body` in a forked child, after `prepare` when it gives no reason to stop, and brings
// back what it returned.
std::string InChild(const std::function<std::string()>& prepare,
                    const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe: " + std::string(std::strerror(errno));
  const pid_t child = ::fork();
  if (child < 0) return "no child: " + std::string(std::strerror(errno));
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string result = prepare();
    if (result.empty()) {
      try {
        result = body();
      } catch (const std::exception& e) {
        result = "exception: " + std::string(e.what());
      }
    }
    WriteAll(pipeFds[1], result);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string result;
  char buffer[4096];
  // The write end was closed in the parent just above; otherwise read would wait forever instead
  // of returning 0 when the child exits.
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  // Waiting comes after reading, because a child with more text than the pipe holds would block in
  // write and not exit.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended abnormally";
  return result;
}

}  // namespace

std::string AsUnprivilegedUser(const std::function<std::string()>& body) {
  return InChild(
      [] {
        // The user id goes last: once it is dropped, the process may no longer change its groups.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0)) {
          return "cannot drop to uid 65534: " + std::string(std::strerror(errno));
        }
        return std::string(::geteuid() == 0 ? "still root" : "");
      },
      body);
}

std::string InChildProcess(const std::map<std::string, std::string>& environment,
                           const std::function<std::string()>& body) {
  return InChild(
      [&environment] {
        for (const auto& [name, value] : environment) {
          // An empty value removes the variable; variables not in the map are inherited.
          if (value.empty() ? ::unsetenv(name.c_str()) != 0
                            : ::setenv(name.c_str(), value.c_str(), 1) != 0) {
            return "cannot set " + name + ": " + std::string(std::strerror(errno));
          }
        }
        return std::string();
      },
      body);
}

}  // namespace dw::testing
