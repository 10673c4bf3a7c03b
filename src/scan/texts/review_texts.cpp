/*
 * Builds the wording around a review's list: group headings with their row counts, and one line
 * that adds up the ticked rows by action. Nothing is kept between calls, so the line always
 * follows from the request and the ticks passed in.
 */
#include "scan/texts/review_texts.h"

namespace dw::scan {

namespace {

std::string Items(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " item" : " items");
}

}  // namespace

// `programs` matters for the delete action alone, which has one heading for programs and scripts
// and another for shortcuts.
std::string ReviewGroupHeading(platform::ReviewAction action, bool programs, std::size_t rows) {
  std::string heading;
  switch (action) {
    case platform::ReviewAction::kDelete:
      heading = programs ? "Worm programs and scripts to delete" : "Worm shortcuts to delete";
      break;
    case platform::ReviewAction::kMakeVisible:
      heading = "Your hidden files and folders to make visible again";
      break;
    case platform::ReviewAction::kRename:
      heading = "Folders to rename";
      break;
  }
  return heading + " (" + std::to_string(rows) + ")";
}

std::string OlderRulesGroupHeading(std::size_t rows) {
  return "Suspicious files and folders to delete (" + std::to_string(rows) + ")";
}

std::string ReviewOutcomeText(const platform::ReviewRequest& request,
                              const std::vector<std::vector<bool>>& ticked) {
  std::size_t deleted = 0, shown = 0, renamed = 0;
  // Ticks belong to groups and rows by position. Where either list is shorter, the rest counts as
  // not ticked, and neither is read past its end.
  for (std::size_t g = 0; g < request.groups.size() && g < ticked.size(); ++g) {
    std::size_t n = 0;
    for (std::size_t r = 0; r < request.groups[g].rows.size() && r < ticked[g].size(); ++r) {
      n += ticked[g][r] ? 1 : 0;
    }
    switch (request.groups[g].action) {
      case platform::ReviewAction::kDelete:
        // Groups can share an action, so their counts are added: 150 ticked shortcuts and 1 ticked
        // program make 151.
        deleted += n;
        break;
      case platform::ReviewAction::kMakeVisible:
        shown += n;
        break;
      case platform::ReviewAction::kRename:
        renamed += n;
        break;
    }
  }
  // Past this return at least one count is above 0, so `parts` cannot stay empty.
  if (deleted + shown + renamed == 0) return "Nothing is ticked: nothing will be changed.";
  std::vector<std::string> parts;
  if (deleted > 0) {
    parts.push_back(Items(deleted) + " will be deleted" +
                    (request.keepsCopies ? " (a copy of each is kept)" : ""));
  }
  // The first part names the items; the later ones only say what happens to theirs.
  const auto more = [&](std::size_t n, const char* what) {
    // With nothing to delete, 3 shown and 1 renamed give "3 items will be made visible, 1
    // renamed".
    parts.push_back(parts.empty() ? Items(n) + " will be " + what : std::to_string(n) + " " + what);
  };
  if (shown > 0) more(shown, "made visible");
  if (renamed > 0) more(renamed, "renamed");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace dw::scan
