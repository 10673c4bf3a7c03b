/*
 * Sorts one fixed group of rows by name and by size, both ways, and compares the row indices
 * RowOrder returns.
 */
#include "shell/review_order.h"

#include <gtest/gtest.h>

namespace dw::shell {
namespace {

platform::ReviewGroup Group() {
  platform::ReviewGroup group;
  // The expected orders are positions in this list, so new rows belong at the end.
  group.rows = {{"Photo 12.jpg", "3.1 MB", "", ""},
                {"essay 10.docx", "512 bytes", "", ""},
                {"Essay 8.docx", "1.4 KB", "", ""},
                {"Recycler", "12 items", "", ""},
                {"unknown.bin", "", "", ""},
                {"Old", "1 item", "", ""},
                {"Essay 43.docx", "900 bytes", "", ""},
                {"odd", "7", "", ""}};
  return group;
}

TEST(ReviewOrderTest, NamesAsPeopleReadThemAndSizesByTheirAmount) {
  const platform::ReviewGroup group = Group();
  using Order = std::vector<std::size_t>;
  // Case is ignored and digits compare as numbers: 8, 10, 43.
  EXPECT_EQ(RowOrder(group, ReviewColumn::kName, true), (Order{2, 1, 6, 7, 5, 0, 3, 4}));
  EXPECT_EQ(RowOrder(group, ReviewColumn::kName, false), (Order{4, 3, 0, 5, 7, 6, 1, 2}));
  // Bytes by amount whatever the unit, then folders by their items, then the unknown.
  EXPECT_EQ(RowOrder(group, ReviewColumn::kSize, true), (Order{7, 1, 6, 2, 0, 5, 3, 4}));
  // An exact reversal, so row 4, with its empty size, now leads.
  EXPECT_EQ(RowOrder(group, ReviewColumn::kSize, false), (Order{4, 3, 5, 0, 2, 6, 1, 7}));
}

}  // namespace
}  // namespace dw::shell
