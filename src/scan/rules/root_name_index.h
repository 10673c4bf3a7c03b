#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scan/readers/name_folding.h"
#include "scan/rules/root_survey.h"

namespace dw::scan {

// Root names folded once, each found in constant time. Made on the first question: the rules ask
// only about shortcuts, program files and blank folders, which most roots, however long, lack.
class NameIndex {
 public:
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

  explicit NameIndex(const std::vector<RootEntry>& entries) : entries_(entries) {}

  std::string_view Folded(std::size_t i) const {
    Build();
    return names_[i];
  }

  std::size_t FindFolded(std::string_view folded) const {
    Build();
    const auto it = index_.find(folded);
    return it == index_.end() ? kNotFound : it->second;
  }

  std::size_t Find(std::string_view name) const {
    scratch_.clear();
    AppendFolded(scratch_, name);
    return FindFolded(scratch_);
  }

 private:
  void Build() const {
    if (built_) return;
    built_ = true;
    std::size_t total = 0;
    for (const RootEntry& e : entries_) total += e.name.size();
    folded_.reserve(total);  // the views below stay valid: no reallocation
    for (const RootEntry& e : entries_) AppendFolded(folded_, e.name);
    names_.reserve(entries_.size());
    index_.reserve(entries_.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const std::string_view name = std::string_view(folded_).substr(at, entries_[i].name.size());
      at += name.size();
      names_.push_back(name);
      index_.try_emplace(name, i);  // a drive that tells case apart: the first spelling
    }
  }

  const std::vector<RootEntry>& entries_;
  mutable bool built_ = false;
  mutable std::string folded_;
  mutable std::vector<std::string_view> names_;
  mutable std::unordered_map<std::string_view, std::size_t> index_;
  mutable std::string scratch_;
};

}  // namespace dw::scan
