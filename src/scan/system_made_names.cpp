/*
 * Tells whether a name is one that operating systems create, by trying a list of whole names first
 * and then name patterns.
 */
#include "scan/system_made_names.h"

#include "scan/name_folding.h"

namespace dw::scan {

namespace {

// "FOUND." followed by digits only.
bool ChkdskFolder(std::string_view name) {
  constexpr std::string_view kFound = "found.";
  // The size test turns down a bare "FOUND.", which would otherwise pass the loop with no digit
  // checked.
  if (name.size() <= kFound.size() || !StartsWithIgnoringCase(name, kFound)) return false;
  for (const char c : name.substr(kFound.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool IsSystemMadeName(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "System Volume Information",
      "$RECYCLE.BIN",
      "RECYCLER",
      "RECYCLED",
      "desktop.ini",
      "Thumbs.db",
      ".Trashes",
      ".fseventsd",
      ".Spotlight-V100",
      ".DS_Store",
  };
  for (const std::string_view known : kNames) {
    if (SameNameIgnoringCase(name, known)) return true;
  }
  // substr shortens to what is there, so an empty name compares unequal instead of throwing.
  return ChkdskFolder(name) || name.substr(0, 2) == "._" || StartsWithIgnoringCase(name, ".Trash-");
}

}  // namespace dw::scan
