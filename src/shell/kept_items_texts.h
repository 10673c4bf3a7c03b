#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "keep/kept_items.h"
#include "scan/texts/escaped_text.h"

namespace dw::shell {

// What the Kept Items windows of both front ends say. Sizes and times come formatted in the
// user's locale by the front end.
inline constexpr const char* kKeptItemsTitle = "Kept Items";
inline constexpr const char* kKeptItemsMenuEntry = "Kept Items...";
inline constexpr const char* kShowMenuEntry = "Show";
inline constexpr const char* kQuitMenuEntry = "Quit";
inline constexpr const char* kRestoreButton = "Restore";
inline constexpr const char* kForgetButton = "Forget";
inline constexpr const char* kKeptColumn = "Kept";
inline constexpr const char* kDriveColumn = "Drive";
inline constexpr const char* kPathColumn = "Path";
inline constexpr const char* kWasColumn = "Was";
inline constexpr const char* kSizeColumn = "Size";

// The drive as the drive list names it: "KINGSTON (E:)", "KINGSTON (/media/ann/KINGSTON)", or
// the place alone without a label.
inline std::string KeptDriveText(const keep::KeptItem& item) {
  return keep::KeptDriveName(item);
}

inline std::string KeptTotalText(std::size_t count, const std::string& totalSize) {
  if (count == 0) return "Nothing is kept.";
  return std::to_string(count) + (count == 1 ? " item kept, " : " items kept, ") + totalSize +
         " in all.";
}

// Names from a drive are shown escaped, so that none can break a line of a message or forge
// one.
inline std::string ForgetQuestion(const keep::KeptItem& item) {
  return "Forget " + scan::EscapedText(keep::KeptEntryText(item)) +
         "?\n\nThe kept copy is deleted for good and can no longer be restored.";
}

inline std::string FolderPromptCaption(const keep::KeptItem& item) {
  return "Choose a folder to restore " + scan::EscapedText(keep::KeptEntryText(item)) + " into";
}

// Said before the folder chooser opens, so that the user knows why it does.
inline std::string RestoreRefusedMessage(const keep::KeptItem& item, keep::RestoreOutcome outcome) {
  return scan::EscapedText(keep::RestoreRefusedText(item, outcome)) +
         "\n\nChoose a folder to restore it into.";
}

inline std::string RestoredText(const keep::KeptItem& item,
                                const std::optional<std::string>& folder) {
  const std::string path = scan::EscapedText(keep::KeptEntryText(item));
  if (folder) return path + " was restored into " + scan::EscapedText(*folder) + ".";
  return path + " was restored to its original place.";
}

// After a restore the copy is no longer needed; forgetting it is offered, No the default.
inline std::string ForgetRestoredQuestion(const keep::KeptItem& item,
                                          const std::optional<std::string>& folder) {
  return RestoredText(item, folder) +
         "\n\nForget the kept copy now? It is deleted for good and can no longer be restored.";
}

// The same for several items chosen together: one question for all of them.
inline std::string ForgetManyQuestion(std::size_t count) {
  return "Forget these " + std::to_string(count) +
         " kept items?\n\nTheir kept copies are deleted for good and can no longer be restored.";
}

inline std::string WormRestoreManyQuestion(std::size_t worms, std::size_t count) {
  const std::string of = worms == count
                             ? (count == 2 ? "Both" : "All " + std::to_string(count))
                             : std::to_string(worms) + " of the " + std::to_string(count);
  return of +
         " were removed as a worm's shortcuts or programs; restoring them lets the worm "
         "start again from their drive. Restore them anyway?";
}

// What a restore of several items did: how many went back, and each that could not, with why.
inline std::string RestoredManyText(std::size_t restored, const std::vector<std::string>& refused) {
  std::string text =
      restored == 1 ? std::string("1 item was restored to its original place.")
                    : std::to_string(restored) + " items were restored to their original places.";
  if (!refused.empty()) {
    text += "\n\nNot restored (restore each on its own to choose a folder for it):";
    for (const std::string& line : refused) text += "\n" + scan::EscapedText(line);
  }
  return text;
}

inline std::string ForgetRestoredManyQuestion(std::size_t restored, const std::string& done) {
  return done + "\n\nForget the kept cop" + (restored == 1 ? "y" : "ies") +
         " of what was restored now? " + (restored == 1 ? "It is" : "They are") +
         " deleted for good and can no longer be restored.";
}

}  // namespace dw::shell
