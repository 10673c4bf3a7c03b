/*
 * Checks how a unit mask becomes a drive letter and how often a number can be divided, including
 * inputs that must give an empty letter or zero.
 */
#include "drives/unit_mask.h"

#include <gtest/gtest.h>

namespace dw::drives {
namespace {

// 24 has bits 3 and 4 set, and the higher one gives E. Bits above 25 are ignored, even when bit 31
// makes the signed value negative.
TEST(UnitMaskTest, MaskGivesItsHighestDriveLetter) {
  struct Case {
    std::uint32_t mask;
    const char* letter;
  } cases[] = {
      {1, "A"},           {2, "B"}, {16, "E"},      {32, "F"},
      {1u << 25, "Z"},    {3, "B"}, {6, "C"},       {24, "E"},
      {0x3FFFFFF, "Z"},   {0, ""},  {1u << 26, ""}, {0xFC000000u, ""},  // no bit for A to Z
      {0x80000010u, "E"},                                               // bit 31 is not a drive
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MaskToDriveLetter(static_cast<std::int32_t>(c.mask)), c.letter) << c.mask;
  }
}

TEST(UnitMaskTest, CountDivisionsCountsWholeDivisions) {
  EXPECT_EQ(CountDivisions(2, 1), 0);
  EXPECT_EQ(CountDivisions(2, 16), 4);
  // 31 goes to 15, 7, 3 and 1: four divisions, with the remainders dropped.
  EXPECT_EQ(CountDivisions(2, 31), 4);
  EXPECT_EQ(CountDivisions(10, 999), 2);
  EXPECT_EQ(CountDivisions(2, -8), 0);
  EXPECT_EQ(CountDivisions(1, 5), 0);  // would never end
  EXPECT_EQ(CountDivisions(0, 5), 0);
}

}  // namespace
}  // namespace dw::drives
