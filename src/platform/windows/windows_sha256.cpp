/*
 * Computes SHA-256 digests with the system's BCrypt library. The constructor opens the algorithm
 * provider, kept for the object's life, and Start creates a running hash from it. Update feeds
 * that hash, and Finish takes the digest and starts a new one, so one object can serve many inputs
 * in turn.
 */
#include "platform/windows/windows_sha256.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <bcrypt.h>

#include "platform/platform_error.h"

namespace dw::platform::windows {

namespace {

// An NTSTATUS below zero is a failure. It is shown unsigned, so -1 reads as 4294967295.
void Check(NTSTATUS status, const char* what) {
  if (status < 0) {
    throw PlatformError(std::string("SHA-256 ") + what + " failed (status " +
                        std::to_string(static_cast<unsigned long>(status)) + ").");
  }
}

}  // namespace

WindowsSha256::WindowsSha256() {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  Check(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0), "start");
  algorithm_ = algorithm;
  Start();
}

// Released in reverse order of creation. hash_ is null when Start failed after a Reset or Finish.
WindowsSha256::~WindowsSha256() {
  if (hash_ != nullptr) BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash_));
  BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(algorithm_), 0);
}

// Must run only while hash_ owns nothing, as it overwrites the handle without destroying it.
void WindowsSha256::Start() {
  BCRYPT_HASH_HANDLE hash = nullptr;
  Check(BCryptCreateHash(static_cast<BCRYPT_ALG_HANDLE>(algorithm_), &hash, nullptr, 0, nullptr, 0,
                         0),
        "start");
  hash_ = hash;
}

void WindowsSha256::Reset() {
  if (hash_ != nullptr) BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash_));
  // Cleared before Start, which may throw; otherwise the destructor would destroy the same handle
  // again.
  hash_ = nullptr;
  Start();
}

void WindowsSha256::Update(const char* data, std::size_t size) {
  while (size > 0) {
    // BCrypt takes a 32-bit length, so larger input goes in pieces of 1 GiB: 2.5 GiB becomes 1, 1
    // and 0.5.
    const ULONG piece = size > (1u << 30) ? (1u << 30) : static_cast<ULONG>(size);
    Check(BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(hash_),
                         reinterpret_cast<PUCHAR>(const_cast<char*>(data)), piece, 0),
          "update");
    data += piece;
    size -= piece;
  }
}

Sha256::Digest WindowsSha256::Finish() {
  Digest digest{};
  Check(BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(hash_), digest.data(),
                         static_cast<ULONG>(digest.size()), 0),
        "finish");
  // A finished BCrypt hash accepts no more data, so it is replaced.
  BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash_));
  hash_ = nullptr;
  Start();
  return digest;
}

}  // namespace dw::platform::windows
