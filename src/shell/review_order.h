#pragma once

#include <cstddef>
#include <vector>

#include "platform/worm_review.h"

namespace dw::shell {

// The review's columns, as both windows show them.
enum class ReviewColumn { kName, kSize, kNewName };

// The positions of `group`'s rows in the order a click on `column`'s heading lists them:
// names as people read them (`scan::NameBefore`), sizes by their amount (files by bytes before
// folders by items, an unknown size last). Rows that compare equal keep their order.
std::vector<std::size_t> RowOrder(const platform::ReviewGroup& group, ReviewColumn column,
                                  bool ascending);

}  // namespace dw::shell
