#pragma once

#include <cstddef>
#include <string>

namespace dw::platform {

// The window's controls as the core sees them. A front end implements them with real widgets;
// tests use recording fakes.

class CaptionControl {
 public:
  virtual ~CaptionControl() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& text) = 0;
};

// The scan history list: one text column.
class HistoryListControl {
 public:
  virtual ~HistoryListControl() = default;
  virtual void AddColumn(const std::string& header) = 0;
  virtual void SetFirstColumnWidth(double twips) = 0;
  virtual void AddItem(const std::string& text) = 0;
  virtual void ClearItems() = 0;
  virtual std::size_t ItemCount() const = 0;
};

}  // namespace dw::platform
