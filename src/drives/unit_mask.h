#pragma once

#include <cstdint>
#include <string>

namespace dw::drives {

// How often `value` can be divided by `divisor` in whole numbers before it drops below it:
// for a divisor of 2, the position of the highest set bit. A divisor below 2 gives 0.
std::int32_t CountDivisions(std::int32_t divisor, std::int32_t value);

// The drive letter of a volume notification's unit mask (bit 0 is A): the highest drive bit
// set, so the letter is always one the mask names. Empty when no bit for A to Z is set.
std::string MaskToDriveLetter(std::int32_t unitMask);

}  // namespace dw::drives
