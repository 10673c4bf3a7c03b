/*
 * Keeps the entries and the selected index of a drop-down list in memory, where tests can read or
 * set them directly. An index of -1 means no selection and gives an empty text.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"

namespace dw::fakes {

// A list-only drop-down list. Selection changes made by the program raise no notification.
class FakeComboBox : public platform::ComboBoxControl {
 public:
  std::vector<std::string> items;
  int listIndex = -1;

  void Clear() override {
    items.clear();
    listIndex = -1;
  }
  void AddItem(const std::string& text) override { items.push_back(text); }
  int ListCount() const override { return static_cast<int>(items.size()); }
  std::string ItemText(int index) const override {
    return items.at(static_cast<std::size_t>(index));
  }
  int ListIndex() const override { return listIndex; }
  void SetListIndex(int index) override { listIndex = index; }
  std::string Text() const override {
    return listIndex < 0 ? std::string() : items.at(static_cast<std::size_t>(listIndex));
  }
  // Selects the first entry equal to the text, case included. Without a match the old selection
  // stays, so a caller that wants none must clear it first.
  void SetText(const std::string& text) override {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i] == text) {
        listIndex = static_cast<int>(i);
        return;
      }
    }
  }
};

}  // namespace dw::fakes
