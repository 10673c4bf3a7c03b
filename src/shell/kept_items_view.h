#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dw::shell {

// One row of the Kept Items list, every text as it is shown.
struct KeptItemsRow {
  std::string kept, drive, path, was, size;
  std::string tip;  // the path's tooltip: the whole entry, where the drive was, what stayed
};

// The Kept Items window as the flow behind it sees it. Every text comes ready to show as plain
// text, names from drives already escaped.
class KeptItemsView {
 public:
  enum class Tone { kQuestion, kWarning };
  virtual ~KeptItemsView() = default;

  // A Yes/No question with No the default; true for Yes. kWarning: a Yes lets a worm back.
  virtual bool Ask(const std::string& text, Tone tone) = 0;
  // What was done, or why something cannot be done as asked; OK only.
  virtual void Tell(const std::string& text) = 0;
  // A failure of the store or the work; OK only.
  virtual void ShowFailure(const std::string& text) = 0;
  // The folder an entry goes back into; nothing when the user cancels.
  virtual std::optional<std::string> ChooseFolder(const std::string& caption) = 0;
  // Replaces the list: `selected` are the rows chosen (the first of them the current one), in
  // order; `total` the line below the list.
  virtual void ShowList(const std::vector<KeptItemsRow>& rows,
                        const std::vector<std::size_t>& selected, const std::string& total) = 0;
  // The rows chosen now, in the list's order.
  virtual std::vector<std::size_t> SelectedRows() const = 0;
};

}  // namespace dw::shell
