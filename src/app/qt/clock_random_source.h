#pragma once

#include <cstdint>
#include <random>

#include "platform/random_source.h"

namespace dw::app::qt {

// Fractions from a Mersenne Twister seeded from the system clock.
class ClockRandomSource : public platform::RandomSource {
 public:
  void SeedFromClock() override;
  double NextFraction() override;

 private:
  std::mt19937_64 engine_;
};

}  // namespace dw::app::qt
