/*
 * Declares a reusable SHA-256 hasher that owns an algorithm provider and a running hash.
 */
#pragma once

#include "platform/sha256.h"

namespace dw::platform::windows {

// SHA-256 through BCrypt.
class WindowsSha256 : public Sha256 {
 public:
  WindowsSha256();
  ~WindowsSha256() override;
  // A copy would release the same two handles a second time.
  WindowsSha256(const WindowsSha256&) = delete;
  WindowsSha256& operator=(const WindowsSha256&) = delete;

  void Reset() override;
  void Update(const char* data, std::size_t size) override;
  Digest Finish() override;

 private:
  void Start();
  // Held as void* so that this header needs no Windows headers.
  void* algorithm_ = nullptr;
  void* hash_ = nullptr;
};

}  // namespace dw::platform::windows
