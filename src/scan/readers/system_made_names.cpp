/*
 * Answers from the name alone, with no look at the drive, whether the system made an entry. Each
 * public check compares the whole name with its own table, then tries patterns for names with a
 * varying part. The tables differ on purpose of use: INFO2 or FILE0000.CHK passes
 * IsSystemMadeFileName but not IsSystemMadeName.
 */
#include "scan/readers/system_made_names.h"

#include "scan/readers/name_folding.h"

namespace dw::scan {

namespace {

// "FOUND." followed by digits only.
bool ChkdskFolder(std::string_view name) {
  constexpr std::string_view kFound = "found.";
  // A bare "FOUND." is turned away by its size, since the digit loop would find nothing in it to
  // reject.
  if (name.size() <= kFound.size() || !StartsWithIgnoringCase(name, kFound)) return false;
  for (const char c : name.substr(kFound.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "FILE" followed by four digits and ".CHK".
bool ChkdskFile(std::string_view name) {
  // Twelve is "FILE" (4), the digits (4) and ".CHK" (4). Fixing the length first keeps the two
  // matches from overlapping and substr(4, 4) within the name.
  if (name.size() != 12 || !StartsWithIgnoringCase(name, "file") ||
      !EndsWithIgnoringCase(name, ".chk")) {
    return false;
  }
  for (const char c : name.substr(4, 4)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool IsSystemFolderName(std::string_view name) {
  static constexpr std::string_view kFolders[] = {
      "System Volume Information", "$RECYCLE.BIN", "RECYCLER", "RECYCLED", ".Trashes", ".fseventsd",
      ".Spotlight-V100",
  };
  for (const std::string_view known : kFolders) {
    if (SameNameIgnoringCase(name, known)) return true;
  }
  return ChkdskFolder(name) || StartsWithIgnoringCase(name, ".Trash-");
}

bool IsSystemMadeFileName(std::string_view name) {
  static constexpr std::string_view kFiles[] = {
      "desktop.ini", "Thumbs.db", "INFO2", "IndexerVolumeGuid", "WPSettings.dat", ".DS_Store",
  };
  for (const std::string_view known : kFiles) {
    if (SameNameIgnoringCase(name, known)) return true;
  }
  // substr(0, 2) just gives less for a shorter name, so an empty one compares unequal and does not
  // throw.
  return ChkdskFile(name) || name.substr(0, 2) == "._";
}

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
  return ChkdskFolder(name) || name.substr(0, 2) == "._" || StartsWithIgnoringCase(name, ".Trash-");
}

}  // namespace dw::scan
