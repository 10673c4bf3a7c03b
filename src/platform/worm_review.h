#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dw::platform {

// What happens to the ticked rows of one group of a review.
enum class ReviewAction {
  kDelete,       // removed, a copy kept first where the program keeps copies
  kMakeVisible,  // hidden and system cleared, nothing else
  kRename,       // made visible and given the readable name the row shows
};

// One entry found on the drive. Every text is ready to show: names from the drive are escaped,
// so none can break a line or forge one.
struct ReviewRow {
  std::string name;     // the entry as the questions name it: "Thesis.docx.lnk", "_\x.vbs"
  std::string size;     // "3.1 MB" for a file, "12 items" for a folder; empty when unknown
  std::string newName;  // kRename rows: the name it gets
  std::string details;  // the evidence, lines ending in "\n", for a pane beside the list
  // The tick the row starts with: set where the entry is known to be a worm's; cleared where
  // it may be the owner's, the details then saying why.
  bool ticked = true;
};

struct ReviewGroup {
  std::string heading;  // "Worm shortcuts to delete (150)"
  ReviewAction action = ReviewAction::kDelete;
  std::vector<ReviewRow> rows;
};

// Everything a scan found of today's worms on one drive, put to the user at once, grouped by
// what will happen. Each row starts with its own tick.
struct ReviewRequest {
  std::string title;                // the window's title
  std::string intro;                // one or two sentences above the list
  std::vector<ReviewGroup> groups;  // never empty, no group without rows
  bool keepsCopies = false;         // deletions keep a copy first: the outcome line says so
};

enum class ReviewChoice {
  kClean,     // act on the ticked rows ("Clean", Enter)
  kLeaveAll,  // change nothing ("Leave all", Escape, the close box)
  kOneByOne,  // ask about each entry on its own (the terminal's "e")
};

struct ReviewAnswer {
  ReviewChoice choice = ReviewChoice::kLeaveAll;
  // kClean: per group, per row, whether the row stayed ticked; the same shape as the request.
  std::vector<std::vector<bool>> ticked;
};

// Shows a review and waits for the user's decision, modal like a question. Escape or closing
// the window answers kLeaveAll. Throws PlatformError when it cannot be shown.
class WormReview {
 public:
  virtual ~WormReview() = default;
  virtual ReviewAnswer Show(const ReviewRequest& request) = 0;
  // Closes the review open now, if any, as Leave all: its drive went away. Called from an
  // event handled while the review waits.
  virtual void Close() {}
};

// Every row of every group ticked.
inline std::vector<std::vector<bool>> AllTicked(const ReviewRequest& request) {
  std::vector<std::vector<bool>> ticked;
  for (const ReviewGroup& group : request.groups) ticked.emplace_back(group.rows.size(), true);
  return ticked;
}

// Each row as it starts: what a plain "Clean" answers.
inline std::vector<std::vector<bool>> DefaultTicks(const ReviewRequest& request) {
  std::vector<std::vector<bool>> ticked;
  for (const ReviewGroup& group : request.groups) {
    std::vector<bool>& rows = ticked.emplace_back();
    rows.reserve(group.rows.size());
    for (const ReviewRow& row : group.rows) rows.push_back(row.ticked);
  }
  return ticked;
}

}  // namespace dw::platform
