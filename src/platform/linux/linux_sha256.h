#pragma once

#include "platform/sha256.h"

struct evp_md_ctx_st;

namespace dw::platform::linux_backend {

// SHA-256 through libcrypto.
class LinuxSha256 : public Sha256 {
 public:
  LinuxSha256();
  ~LinuxSha256() override;
  LinuxSha256(const LinuxSha256&) = delete;
  LinuxSha256& operator=(const LinuxSha256&) = delete;

  void Reset() override;
  void Update(const char* data, std::size_t size) override;
  Digest Finish() override;

 private:
  void Start();
  evp_md_ctx_st* context_;
};

}  // namespace dw::platform::linux_backend
