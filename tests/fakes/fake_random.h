#pragma once

#include "platform/random_source.h"

namespace dw::fakes {

// Draws a set fraction.
class FakeRandom : public platform::RandomSource {
 public:
  double fraction = 0.5;
  int seeds = 0;
  void SeedFromClock() override { ++seeds; }
  double NextFraction() override { return fraction; }
};

}  // namespace dw::fakes
