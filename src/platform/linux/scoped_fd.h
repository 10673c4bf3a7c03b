/*
 * Gives a file descriptor a single owner; a move hands it on and leaves -1, the empty state,
 * behind.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace dw::platform::linux_backend {

// Owns one file descriptor and closes it when it goes out of scope.
class ScopedFd {
 public:
  ScopedFd() = default;
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(ScopedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ScopedFd& operator=(ScopedFd&& other) noexcept {
    // Without this test a self-move would close the descriptor and lose it.
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() { Reset(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // The caller must close the result.
  int Release() { return std::exchange(fd_, -1); }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    // Keeps a later Reset from closing a number that may be reused by then.
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace dw::platform::linux_backend
