#include "app/cli/terminal_text_io.h"

namespace dw::app::cli {

void FileOutput::Write(std::string_view text) {
  // A closed or full output is the reader's loss, as it is for any program writing to it.
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file_);
}

void FileOutput::Flush() {
  std::fflush(file_);
}

bool FileInput::ReadLine(std::string& line) {
  line.clear();
  int c = std::getc(file_);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    line += static_cast<char>(c);
    c = std::getc(file_);
  }
  return true;
}

bool StringInput::ReadLine(std::string& line) {
  if (next_ >= text_.size()) {
    line.clear();
    return false;
  }
  std::size_t end = text_.find('\n', next_);
  if (end == std::string::npos) end = text_.size();
  line = text_.substr(next_, end - next_);
  next_ = end + 1;
  return true;
}

}  // namespace dw::app::cli
