#pragma once

#include <string>

namespace dw::shell {

inline constexpr std::size_t kMaxAppTitleLength = 40;

// The application title made from a product title: words are cut from its end, at least one,
// until it fits into 40 characters. Throws std::invalid_argument when no blank is left to cut at.
std::string ShortenedTitle(const std::string& productTitle);

}  // namespace dw::shell
