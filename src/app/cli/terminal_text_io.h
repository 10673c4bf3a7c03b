#pragma once

#include <concepts>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace dw::app::cli {

// Where the terminal scanner writes its lines. Not an iostream: the C++ stream library brings its
// whole locale machinery into a static Windows program, most of drivewarden-scan.exe's size.
class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  virtual void Write(std::string_view text) = 0;
  // Makes everything written so far visible, as before a question or a slow step.
  virtual void Flush() = 0;
};

// Where the terminal scanner reads its answers from.
class TerminalInput {
 public:
  virtual ~TerminalInput() = default;
  // The next line without its '\n'; false at the end of the input with nothing read. A last
  // line without '\n' is still a line.
  virtual bool ReadLine(std::string& line) = 0;
};

inline TerminalOutput& operator<<(TerminalOutput& out, std::string_view text) {
  out.Write(text);
  return out;
}
inline TerminalOutput& operator<<(TerminalOutput& out, const std::string& text) {
  out.Write(text);
  return out;
}
inline TerminalOutput& operator<<(TerminalOutput& out, const char* text) {
  out.Write(text);
  return out;
}
inline TerminalOutput& operator<<(TerminalOutput& out, char c) {
  out.Write(std::string_view(&c, 1));
  return out;
}
// Written as `out << text << flush`, as with a C++ stream.
struct FlushTag {};
inline constexpr FlushTag flush{};
inline TerminalOutput& operator<<(TerminalOutput& out, FlushTag) {
  out.Flush();
  return out;
}
// Numbers in decimal.
template <std::integral T>
requires(!std::same_as<T, char> && !std::same_as<T, bool>) TerminalOutput& operator<<(
    TerminalOutput& out, T value) {
  out.Write(std::to_string(value));
  return out;
}

// A C stream: the program's stdout, stderr and stdin.
class FileOutput : public TerminalOutput {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  void Write(std::string_view text) override;
  void Flush() override;

 private:
  std::FILE* file_;
};

class FileInput : public TerminalInput {
 public:
  explicit FileInput(std::FILE* file) : file_(file) {}
  bool ReadLine(std::string& line) override;

 private:
  std::FILE* file_;
};

// Text in memory, for tests.
class StringOutput : public TerminalOutput {
 public:
  void Write(std::string_view text) override { text_ += text; }
  void Flush() override {}
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

class StringInput : public TerminalInput {
 public:
  explicit StringInput(std::string text = {}) : text_(std::move(text)) {}
  bool ReadLine(std::string& line) override;
  // More input, as when someone types after the end was read.
  void Append(std::string_view more) { text_ += more; }

 private:
  std::string text_;
  std::size_t next_ = 0;
};

}  // namespace dw::app::cli
