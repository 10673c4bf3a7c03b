#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

namespace dw::platform {

// Thrown out of a piece of long work once the user pressed Cancel. The work undoes what it had
// begun, or leaves it in a state it can tell, before letting this through. Not a PlatformError:
// a cancel is no failure and is never shown in a failure report.
class WorkCancelled : public std::exception {
 public:
  // `note`: what the cancel left behind that the user should know of, as whole sentences.
  explicit WorkCancelled(std::string note = {}) : note_(std::move(note)) {}
  const char* what() const noexcept override { return "Cancelled."; }
  const std::string& Note() const { return note_; }

 private:
  std::string note_;
};

// What a piece of long work tells about itself while it runs, and how it learns that the user
// cancelled it. Called from the thread that does the work.
class WorkProgress {
 public:
  enum class Unit { kBytes, kFiles };
  virtual ~WorkProgress() = default;
  // What is being done now ("Keeping a copy of", "Removing"), for the progress window.
  virtual void SetWhat(const std::string& what) = 0;
  // How much there is in all; 0 when not known. Starts the count done again from 0.
  virtual void SetTotal(std::uint64_t total, Unit unit) = 0;
  // `done` more of the total are finished.
  virtual void Add(std::uint64_t done) = 0;
  virtual bool Cancelled() const = 0;
  void ThrowIfCancelled() const {
    if (Cancelled()) throw WorkCancelled();
  }
};

// Runs a piece of file work (keeping, removing, restoring, forgetting) so that the window keeps
// painting and answers nothing else meanwhile: the window's commands do nothing until it ends.
// Work that lasts more than about half a second shows what it is doing with a Cancel button.
// Never calls the work's own dialogs: the work must not show any, as it may run on another
// thread.
class LongWork {
 public:
  virtual ~LongWork() = default;
  // Returns once `work` has ended, rethrowing on the calling thread what it threw (WorkCancelled
  // after a Cancel). `what` says what is done ("Keeping a copy of"), `name` to which entry.
  virtual void Run(const std::string& what, const std::string& name,
                   const std::function<void(WorkProgress&)>& work) = 0;
};

// The progress state a runner shares between the thread doing the work and the one showing it.
class SharedProgress : public WorkProgress {
 public:
  explicit SharedProgress(std::string what) : what_(std::move(what)) {}

  void SetWhat(const std::string& what) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    what_ = what;
  }
  void SetTotal(std::uint64_t total, Unit unit) override {
    unit_ = unit;
    done_ = 0;
    total_ = total;
  }
  void Add(std::uint64_t done) override { done_ += done; }
  bool Cancelled() const override { return cancelled_; }

  void Cancel() { cancelled_ = true; }
  std::string What() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return what_;
  }
  std::uint64_t Total() const { return total_; }
  std::uint64_t Done() const { return done_; }
  Unit CountUnit() const { return unit_; }

 private:
  mutable std::mutex mutex_;
  std::string what_;
  std::atomic<std::uint64_t> total_{0};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<Unit> unit_{Unit::kBytes};
  std::atomic<bool> cancelled_{false};
};

// Runs the work on the calling thread with nothing shown: for tests and where no window waits.
class InlineWork : public LongWork {
 public:
  void Run(const std::string& what, const std::string&,
           const std::function<void(WorkProgress&)>& work) override {
    SharedProgress progress(what);
    work(progress);
  }
};

// Runs the work through `runner`, or on the calling thread when there is none.
inline void RunLongWork(LongWork* runner, const std::string& what, const std::string& name,
                        const std::function<void(WorkProgress&)>& work) {
  InlineWork here;
  (runner != nullptr ? *runner : here).Run(what, name, work);
}

}  // namespace dw::platform
