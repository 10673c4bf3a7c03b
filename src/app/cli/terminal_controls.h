#pragma once

#include <string>

#include "app/cli/terminal_text_io.h"
#include "platform/controls.h"

namespace dw::app::cli {

// The window's caption on a terminal: each caption the scan sets is printed as one line.
class TerminalCaption : public platform::CaptionControl {
 public:
  explicit TerminalCaption(TerminalOutput& out) : out_(out) {}
  std::string Caption() const override { return text_; }
  void SetCaption(const std::string& text) override;

 private:
  TerminalOutput& out_;
  std::string text_;
};

// The history list on a terminal: each summary line added is printed.
class TerminalHistoryList : public platform::HistoryListControl {
 public:
  explicit TerminalHistoryList(TerminalOutput& out) : out_(out) {}
  void AddColumn(const std::string&) override {}
  void SetFirstColumnWidth(double) override {}
  void AddItem(const std::string& text) override;
  void ClearItems() override { count_ = 0; }
  std::size_t ItemCount() const override { return count_; }
  // The last line added, as the scan composed it; empty before the first.
  const std::string& LastItem() const { return last_; }

 private:
  TerminalOutput& out_;
  std::size_t count_ = 0;
  std::string last_;
};

}  // namespace dw::app::cli
