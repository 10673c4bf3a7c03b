#pragma once

namespace dw::platform {

// A random-number generator that can be seeded from the clock.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void SeedFromClock() = 0;
  // A fraction from 0 up to but not including 1.
  virtual double NextFraction() = 0;
};

}  // namespace dw::platform
