#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/kept_items_view.h"

namespace dw::fakes {

// The Kept Items window in memory: keeps every box and folder question in the order they came,
// answers them from the queues (No, and a cancelled folder question, when a queue runs dry),
// and holds the list it was last shown with its chosen rows.
class RecordingKeptItemsView : public shell::KeptItemsView {
 public:
  // "ask: ", "warn: " (a question whose Yes lets a worm back), "tell: ", "failure: " and
  // "folder: " (the caption), then the text.
  std::vector<std::string> seen;
  std::deque<bool> answers;
  std::deque<std::optional<std::string>> folders;
  std::vector<shell::KeptItemsRow> rows;
  std::vector<std::size_t> selected;
  std::string total;

  bool Ask(const std::string& text, Tone tone) override {
    seen.push_back((tone == Tone::kWarning ? "warn: " : "ask: ") + text);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void Tell(const std::string& text) override { seen.push_back("tell: " + text); }
  void ShowFailure(const std::string& text) override { seen.push_back("failure: " + text); }
  std::optional<std::string> ChooseFolder(const std::string& caption) override {
    seen.push_back("folder: " + caption);
    if (folders.empty()) return std::nullopt;
    auto folder = folders.front();
    folders.pop_front();
    return folder;
  }
  void ShowList(const std::vector<shell::KeptItemsRow>& shown,
                const std::vector<std::size_t>& chosen, const std::string& line) override {
    rows = shown;
    selected = chosen;
    total = line;
  }
  std::vector<std::size_t> SelectedRows() const override { return selected; }
};

}  // namespace dw::fakes
