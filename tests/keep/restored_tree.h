#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/linux/tree_snapshot.h"

namespace dw::keep {

// What restoring a kept entry gives back of the snapshot taken before it was kept, for the entry
// at `entry` ("" for the snapshot's root) and everything in it: each time to the whole second,
// as the store records no finer; each link made anew, so timed by the restore (taken from
// `after`); and no user.* extended attributes, as the store keeps none and a restored entry
// comes back plainly visible. The rest of `before` is left as it is.
inline dw::testing::TreeSnapshot AsRestored(dw::testing::TreeSnapshot before,
                                            const dw::testing::TreeSnapshot& after,
                                            const std::string& entry) {
  std::vector<std::string> links;
  for (auto& [path, state] : before) {
    if (path != entry && path.rfind(entry + "/", 0) != 0) continue;
    state.mtimeNs -= state.mtimeNs % 1000000000;
    std::erase_if(state.xattrs,
                  [](const auto& xattr) { return xattr.first.rfind("user.", 0) == 0; });
    if (state.kind == dw::testing::EntryState::Kind::kLink) links.push_back(path);
  }
  for (const std::string& link : links)
    before = dw::testing::Touched(std::move(before), after, link);
  return before;
}

}  // namespace dw::keep
