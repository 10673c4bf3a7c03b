#include "app/qt/clock_random_source.h"

#include <chrono>

namespace dw::app::qt {

void ClockRandomSource::SeedFromClock() {
  engine_.seed(
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

double ClockRandomSource::NextFraction() {
  // The top 53 bits as a fraction: never 1, unlike some generate_canonical implementations.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

}  // namespace dw::app::qt
