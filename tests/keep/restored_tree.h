#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/tree_snapshot.h"

namespace dw::keep {

// What restoring a kept entry gives back of the snapshot taken before it was kept, for the entry
// at `entry` ("" for the snapshot's root) and everything in it: each time to the whole second,
// as the store records no finer; each link made anew, so timed by the restore (taken from
// `after`); and of the user.* extended attributes only the DOS attribute word, and that only
// where it held read-only, hidden or system, as the store gives back those alone. The rest of
// `before` is left as it is.
inline dw::testing::TreeSnapshot AsRestored(dw::testing::TreeSnapshot before,
                                            const dw::testing::TreeSnapshot& after,
                                            const std::string& entry) {
  std::vector<std::string> links;
  for (auto& [path, state] : before) {
    if (path != entry && path.rfind(entry + "/", 0) != 0) continue;
    state.mtimeNs -= state.mtimeNs % 1000000000;
    // Read-only, hidden and system come back (archive and the folder bit with them), written
    // as the attribute backend writes them; no other user xattr does.
    std::optional<std::string> dosAttrib;
    if (const auto word = state.xattrs.find("user.DOSATTRIB"); word != state.xattrs.end()) {
      const unsigned long value = std::strtoul(word->second.c_str(), nullptr, 0);
      const auto now = after.find(path);
      if ((value & 0x07) != 0) {
        dosAttrib = word->second;
        if (now != after.end()) {
          const auto written = now->second.xattrs.find("user.DOSATTRIB");
          if (written != now->second.xattrs.end() &&
              std::strtoul(written->second.c_str(), nullptr, 0) == (value & 0x37)) {
            dosAttrib = written->second;
          }
        }
      }
    }
    std::erase_if(state.xattrs,
                  [](const auto& xattr) { return xattr.first.rfind("user.", 0) == 0; });
    if (dosAttrib) state.xattrs["user.DOSATTRIB"] = *dosAttrib;
    if (state.kind == dw::testing::EntryState::Kind::kLink) links.push_back(path);
  }
  for (const std::string& link : links)
    before = dw::testing::Touched(std::move(before), after, link);
  return before;
}

}  // namespace dw::keep
