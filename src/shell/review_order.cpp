/*
 * Sorts row positions, not the rows themselves, by the column chosen. Names go straight to
 * `scan::NameBefore`, while size texts are parsed into a key first. Nothing is kept between calls,
 * so each comparison by size parses both texts again.
 */
#include "shell/review_order.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <tuple>

#include "scan/texts/name_order.h"

namespace dw::shell {

namespace {

// "512 bytes", "1.4 KB", "3.1 MB", "12 items", "": what the size says, to be compared.
struct SizeKey {
  int kind = 2;  // 0 bytes, 1 items, 2 unknown
  double amount = 0;
  bool operator<(const SizeKey& other) const {
    return std::tie(kind, amount) < std::tie(other.kind, other.amount);
  }
};

SizeKey KeyOf(const std::string& size) {
  if (size.empty()) return {};
  char* end = nullptr;
  const double number = std::strtod(size.c_str(), &end);
  if (end == size.c_str()) return {};
  std::string unit(end);
  unit.erase(0, unit.find_first_not_of(' '));
  if (unit.rfind("item", 0) == 0) return {1, number};
  double scale = 1;
  for (const char* prefix : {"KB", "MB", "GB", "TB"}) {
    // Grows by one unit per pass: "3 MB" matches on the second, giving 3 * 1024 * 1024 = 3145728
    // bytes.
    scale *= 1024;
    if (unit == prefix) return {0, number * scale};
  }
  return {0, number};
}

}  // namespace

std::vector<std::size_t> RowOrder(const platform::ReviewGroup& group, ReviewColumn column,
                                  bool ascending) {
  const auto& rows = group.rows;
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto before = [&](std::size_t a, std::size_t b) {
    switch (column) {
      case ReviewColumn::kSize:
        return KeyOf(rows[a].size) < KeyOf(rows[b].size);
      case ReviewColumn::kNewName:
        return scan::NameBefore(rows[a].newName, rows[b].newName);
      case ReviewColumn::kName:
        break;
    }
    return scan::NameBefore(rows[a].name, rows[b].name);
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Swapping the arguments, not negating the result, keeps the comparison strict, as
    // std::stable_sort needs, and leaves equal rows in their order when descending too. Unknown
    // sizes then come first.
    return ascending ? before(a, b) : before(b, a);
  });
  return order;
}

}  // namespace dw::shell
