/*
 * Stores what the code under test sets on a caption and on a history list, so tests can compare it
 * afterwards.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"

namespace dw::fakes {

class FakeCaption : public platform::CaptionControl {
 public:
  std::string text;
  std::vector<std::string> history;  // every caption set, in order

  std::string Caption() const override { return text; }
  // Setting the same text twice adds two history entries, so repeated updates show up.
  void SetCaption(const std::string& value) override {
    text = value;
    history.push_back(value);
  }
};

class FakeHistoryList : public platform::HistoryListControl {
 public:
  std::vector<std::string> columns;
  double firstColumnWidth = 0;
  std::vector<std::string> items;

  void AddColumn(const std::string& header) override { columns.push_back(header); }
  void SetFirstColumnWidth(double twips) override { firstColumnWidth = twips; }
  void AddItem(const std::string& text) override { items.push_back(text); }
  // Removes the rows only; the columns and the width stay.
  void ClearItems() override { items.clear(); }
  std::size_t ItemCount() const override { return items.size(); }
};

}  // namespace dw::fakes
