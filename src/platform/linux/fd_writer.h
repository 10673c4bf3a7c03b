#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/host_files.h"
#include "platform/linux/errno_error.h"
#include "platform/linux/scoped_fd.h"

namespace dw::platform::linux_backend {

// A new file written through its own descriptor.
class FdWriter : public FileWriter {
 public:
  explicit FdWriter(ScopedFd fd) : fd_(std::move(fd)) {}
  void Write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t n = ::write(fd_.Get(), data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno();
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  void SeekTo(std::uint64_t offset) override {
    if (::lseek(fd_.Get(), static_cast<off_t>(offset), SEEK_SET) < 0) ThrowErrno();
  }
  void SetSize(std::uint64_t size) override {
    if (::ftruncate(fd_.Get(), static_cast<off_t>(size)) != 0) ThrowErrno();
  }
  void Finish() override {
    // close() is where some file systems report a write that did not fit.
    if (::close(fd_.Release()) != 0) ThrowErrno();
  }

 private:
  ScopedFd fd_;
};

}  // namespace dw::platform::linux_backend
