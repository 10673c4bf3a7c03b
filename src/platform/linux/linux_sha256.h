#pragma once

#include "platform/sha256.h"

struct evp_md_ctx_st;

namespace dw::platform::linux_backend {

// SHA-256 through libcrypto. libcrypto is set up on the first use, not when this is made: most
// runs keep no copy, and that setup is a good part of a short scan's start.
class LinuxSha256 : public Sha256 {
 public:
  LinuxSha256() = default;
  ~LinuxSha256() override;
  LinuxSha256(const LinuxSha256&) = delete;
  LinuxSha256& operator=(const LinuxSha256&) = delete;

  void Reset() override;
  void Update(const char* data, std::size_t size) override;
  Digest Finish() override;

 private:
  void Start();
  // The context, made and started on the first call.
  evp_md_ctx_st* Context();
  evp_md_ctx_st* context_ = nullptr;
};

}  // namespace dw::platform::linux_backend
