/*
 * Shortens a title by cutting at its last blank until it fits.
 */
#include "shell/app_title.h"

#include <stdexcept>

namespace dw::shell {

std::string ShortenedTitle(const std::string& productTitle) {
  std::string title = productTitle;
  do {
    const auto blank = title.rfind(' ');
    if (blank == std::string::npos)
      throw std::invalid_argument("Invalid procedure call or argument");
    // The blank goes too: "Ab Cd" becomes "Ab".
    title.erase(blank);
  } while (title.size() > kMaxAppTitleLength);
  return title;
}

}  // namespace dw::shell
