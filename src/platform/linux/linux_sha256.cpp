/*
 * Feeds bytes to libcrypto's SHA-256 through one context that is kept between digests. Update and
 * Finish both get it from Context, so neither needs a Reset before it. Finish starts the context
 * again, so the next Update begins a new digest.
 */
#include "platform/linux/linux_sha256.h"

#include <openssl/evp.h>

#include "platform/platform_error.h"

namespace dw::platform::linux_backend {

LinuxSha256::~LinuxSha256() {
  EVP_MD_CTX_free(context_);
}

evp_md_ctx_st* LinuxSha256::Context() {
  if (context_ == nullptr) {
    context_ = EVP_MD_CTX_new();
    if (context_ == nullptr) throw PlatformError("The SHA-256 context could not be made.");
    try {
      // A context that cannot be started is freed and set to null; else the next call would return
      // it as if it were ready.
      Start();
    } catch (const PlatformError&) {
      EVP_MD_CTX_free(context_);
      context_ = nullptr;
      throw;
    }
  }
  return context_;
}

void LinuxSha256::Start() {
  if (EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
    throw PlatformError("SHA-256 could not be started.");
  }
}

void LinuxSha256::Reset() {
  if (context_ != nullptr) Start();  // else the first use starts afresh
}

void LinuxSha256::Update(const char* data, std::size_t size) {
  if (EVP_DigestUpdate(Context(), data, size) != 1) throw PlatformError("SHA-256 failed.");
}

Sha256::Digest LinuxSha256::Finish() {
  Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(Context(), digest.data(), &length) != 1 || length != digest.size()) {
    throw PlatformError("SHA-256 failed.");
  }
  Start();
  return digest;
}

}  // namespace dw::platform::linux_backend
