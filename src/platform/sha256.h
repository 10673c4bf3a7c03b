#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dw::platform {

// SHA-256 through the platform's own crypto library, fed piece by piece.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;
  virtual ~Sha256() = default;
  // Forgets everything fed so far: a hash that stopped midway must not leak into the next one.
  virtual void Reset() = 0;
  virtual void Update(const char* data, std::size_t size) = 0;
  // The digest of everything fed since the start or the last Finish; the next Update starts anew.
  virtual Digest Finish() = 0;
};

}  // namespace dw::platform
