#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/memory_file_system.h"
#include "platform/opened_root.h"

namespace dw::fakes {

// A slow drive for tests of long work: reads of file contents pass until `openBytes` have been
// read, then wait until the test opens the gate. Safe to use from the worker thread.
class ReadGate {
 public:
  explicit ReadGate(std::uint64_t openBytes = UINT64_MAX) : openBytes_(openBytes) {}

  // Called before `bytes` more are read.
  void Pass(std::uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (read_ + bytes > openBytes_) {
      waiting_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
      waiting_ = false;
    }
    read_ += bytes;
  }
  void Open() {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool Waiting() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t openBytes_;
  std::uint64_t read_ = 0;
  bool open_ = false;
  bool waiting_ = false;
};

// The in-memory file system whose held roots read file contents through a ReadGate.
class GatedFileSystem : public MemoryFileSystem {
 public:
  explicit GatedFileSystem(ReadGate& gate) : gate_(gate) {}
  std::unique_ptr<platform::OpenedRoot> OpenRoot(const std::string& root) override;

 private:
  ReadGate& gate_;
};

}  // namespace dw::fakes
