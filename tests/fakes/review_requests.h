#pragma once

#include "platform/worm_review.h"

namespace dw::fakes {

// A stick as a shortcut worm leaves it, as a review shows it: `files` shortcuts to the owner's
// files, its script, the `files` files made visible, and a folder with a blank name to rename.
platform::ReviewRequest ShortcutWormReview(int files);

}  // namespace dw::fakes
