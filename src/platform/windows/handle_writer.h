#pragma once

#include <windows.h>
#include <winioctl.h>
// <windows.h> maps CreateFile to CreateFileW; the interfaces' methods keep their own name.
#undef CreateFile

#include <cstdint>

#include "platform/host_files.h"
#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

// Owns a Win32 handle and closes it when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (Valid()) CloseHandle(h_);
  }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE Get() const { return h_; }
  HANDLE Release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

// A new file written through its own handle.
class HandleWriter : public FileWriter {
 public:
  explicit HandleWriter(HANDLE h) : handle_(h) {}
  void Write(const char* data, std::size_t size) override {
    while (size > 0) {
      const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!WriteFile(handle_.Get(), data, piece, &written, nullptr)) ThrowLastError();
      data += written;
      size -= written;
    }
  }
  void SeekTo(std::uint64_t offset) override {
    MakeSparse();
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_.Get(), to, nullptr, FILE_BEGIN)) ThrowLastError();
  }
  void SetSize(std::uint64_t size) override {
    MakeSparse();
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(handle_.Get(), to, nullptr, FILE_BEGIN)) ThrowLastError();
    if (!SetEndOfFile(handle_.Get())) ThrowLastError();
  }
  void Finish() override {
    // Without rights to the whole volume, a file is flushed on its own, while still open.
    if (!FlushFileBuffers(handle_.Get())) ThrowLastError();
    if (!CloseHandle(handle_.Release())) ThrowLastError();
  }

 private:
  // Skipped ranges stay holes only in a file marked sparse. A file system without sparse files
  // (FAT, exFAT) refuses the mark and writes zeros there instead: the same bytes, more room.
  void MakeSparse() {
    if (sparse_) return;
    sparse_ = true;
    DWORD returned = 0;
    DeviceIoControl(handle_.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  }

  Handle handle_;
  bool sparse_ = false;
};

}  // namespace dw::platform::windows
