/*
 * Works out what a program and its arguments would run, start or open, using a work list instead
 * of recursion. Program, CommandLine, CmdText, PowerShellText and Add only queue frames in batch_;
 * Flush moves them to stack_, and Run takes the top one and hands it to the reader for its kind,
 * which may queue more. A cmd frame stays on the stack between its statements, so what one
 * statement hands on is read before the next. Names end up in launches in the order they are met.
 * Run stops early once budget_ is used up.
 */
#include "scan/readers/command_line_launches.h"

#include "scan/readers/command_line_reader.h"
#include "scan/readers/name_folding.h"

namespace dw::scan {

namespace command_line {

// Line ends count as blanks here, so a Windows word stops at one just as it does at a space.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Folds one character at a time, so the result is as long as the input and an offset found in it
// also fits the original text.
std::string Lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) out += FoldAscii(c);
  return out;
}

// Quotes only toggle grouping and are dropped; a backslash does not escape them. begin and end are
// offsets into the source, so they still count the quotes: for "a b"c d the text is a bc and end
// is 6. An unclosed quote runs to the end of the text, and a bare pair of quotes gives an empty
// word, not nullopt.
std::optional<Word> NextWindowsWord(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos >= text.size()) return std::nullopt;
  Word word;
  word.begin = pos;
  word.quoted = text[pos] == '"';
  bool quoted = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsBlank(c)) {
      break;
    } else {
      word.text += c;
    }
  }
  word.end = pos;
  return word;
}

// Ends because a word that is found covers at least one character, so pos moves forward on each
// pass.
std::vector<Word> WindowsWords(std::string_view text) {
  std::vector<Word> words;
  std::size_t pos = 0;
  while (std::optional<Word> word = NextWindowsWord(text, pos)) {
    pos = word->end;
    words.push_back(std::move(*word));
  }
  return words;
}

namespace {

// Script hosts' and PowerShell's own quoting around a name: 'x.vbs', (x.vbs).
std::string_view Unwrapped(std::string_view word) {
  const auto first = word.find_first_not_of("('");
  const auto last = word.find_last_not_of(")'");
  // For "()" the first kept character would be at 1 and the last at 0, so there is no name inside.
  if (first == std::string_view::npos || last == std::string_view::npos || first > last) return {};
  return word.substr(first, last - first + 1);
}

// A leading "%" may expand to a full path, and a colon marks a drive or a URL, so neither may be
// joined to a folder.
bool IsRelative(std::string_view name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name[0] == '%') return false;
  return name.find(':') == std::string_view::npos;
}

}  // namespace

// The constants added to the input size leave even an empty line something to spend.
Reader::Reader(std::size_t inputSize)
    : budget_((kLongestCmdLine + 1) * (inputSize + 8)), loopBudget_(16 * inputSize + 65536) {}

// A separate allowance for loops: using it up does not stop Run, which looks at budget_ alone.
bool Reader::SpendOnLoops(std::size_t bytes) {
  if (bytes > loopBudget_) {
    loopBudget_ = 0;
    return false;
  }
  loopBudget_ -= bytes;
  return true;
}

// A charge that does not fit empties the budget instead of leaving a remainder, and that makes Run
// stop before its next frame.
bool Reader::Spend(std::size_t bytes) {
  if (bytes > budget_) {
    budget_ = 0;
    return false;
  }
  budget_ -= bytes;
  return true;
}

// Callers hold the returned view while later calls add more, so kept_ must not move the strings
// already in it. The text is stored even when the charge fails.
std::string_view Reader::Keep(std::string text) {
  Spend(text.size());
  return kept_.emplace_back(std::move(text));
}

// With the folder C:\t known, x.vbs becomes C:\t\x.vbs. The name is queued as a frame, not put
// straight into launches, so that it keeps its place among programs queued before and after it.
void Reader::Add(std::string_view name, LaunchKind kind, const Folder& folder) {
  const std::string_view text = Unwrapped(name);
  if (text.empty()) return;
  auto frame = std::make_unique<Frame>();
  frame->kind = Frame::Kind::kName;
  frame->launchKind = kind;
  if (folder.known && !folder.path.empty() && IsRelative(text)) {
    frame->program = Keep(folder.path + "\\" + std::string(text));
  } else {
    frame->program = Keep(std::string(text));
  }
  batch_.push_back(std::move(frame));
}

// The views are stored without copying, so text built on the way must go through Keep first. known
// and feeds matter only if the program proves to be cmd.
void Reader::Program(std::string_view program, std::string_view arguments, const Folder& folder,
                     LaunchKind kind, Known known, Feeds feeds) {
  auto frame = std::make_unique<Frame>();
  frame->kind = Frame::Kind::kProgram;
  frame->program = program;
  frame->text = arguments;
  frame->folder = folder;
  frame->launchKind = kind;
  frame->cmd.known = known;
  frame->cmd.feeds = feeds;
  batch_.push_back(std::move(frame));
}

void Reader::CommandLine(std::string_view line, const Folder& folder, LaunchKind kind) {
  auto frame = std::make_unique<Frame>();
  frame->kind = Frame::Kind::kCommandLine;
  frame->text = line;
  frame->folder = folder;
  frame->launchKind = kind;
  batch_.push_back(std::move(frame));
}

// With `within` set, the text belongs to a cmd already being read: it starts with that state's
// pushed folders, and Run writes its folder and pushed folders back when it ends. The state
// pointed to must live until then.
void Reader::CmdText(std::string_view text, const Folder& folder, bool delayed, Known known,
                     Feeds feeds, CmdState* within) {
  auto frame = std::make_unique<Frame>();
  frame->kind = Frame::Kind::kCmd;
  frame->cmd.text = text;
  frame->cmd.folder = folder;
  frame->cmd.delayed = delayed;
  frame->cmd.known = known;
  frame->cmd.feeds = feeds;
  frame->cmd.within = within;
  if (within != nullptr) frame->cmd.pushed = within->pushed;
  batch_.push_back(std::move(frame));
}

void Reader::PowerShellText(std::string_view text, const Folder& folder) {
  auto frame = std::make_unique<Frame>();
  frame->kind = Frame::Kind::kPowerShell;
  frame->text = text;
  frame->folder = folder;
  batch_.push_back(std::move(frame));
}

// The pointer is good only until the variable is next set, removed or undone.
const std::string* Reader::Variable(std::string_view name) const {
  const auto found = variables_.find(Lower(name));
  return found == variables_.end() ? nullptr : &found->second;
}

void Reader::SetVariable(std::string_view name, std::string value) {
  if (value.size() > kLongestCmdLine) value.resize(kLongestCmdLine);
  if (!Spend(name.size() + value.size())) return;
  std::string key = Lower(name);
  const auto found = variables_.find(key);
  // The earlier value is saved before the change; nullopt records that the name was not set, so
  // that Undo erases it again.
  undo_.emplace_back(
      key, found == variables_.end() ? std::nullopt : std::optional<std::string>(found->second));
  if (value.empty()) {
    variables_.erase(key);
  } else {
    variables_[std::move(key)] = std::move(value);
  }
}

// Goes from newest to oldest, so a name set twice gets back its first value: with x at 1, then 2,
// then 3, it returns to 2 and then to 1.
void Reader::Undo(std::size_t mark) {
  while (undo_.size() > mark) {
    auto& [key, value] = undo_.back();
    if (value) {
      variables_[key] = std::move(*value);
    } else {
      variables_.erase(key);
    }
    undo_.pop_back();
  }
}

void Reader::Flush() {
  // The batch is read in the order it was named: the first on top of the stack.
  while (!batch_.empty()) {
    // Taking from the back reverses the batch: for A, B the stack gets B and then A, and A is read
    // first.
    std::unique_ptr<Frame> frame = std::move(batch_.back());
    batch_.pop_back();
    if (frame->kind == Frame::Kind::kCmd) frame->undoMark = undo_.size();
    stack_.push_back(std::move(frame));
  }
}

void Reader::Run() {
  Flush();
  while (!stack_.empty() && budget_ > 0) {
    Frame& top = *stack_.back();
    if (top.kind == Frame::Kind::kCmd) {
      // cmd reads one statement at a time: what it hands on is read before its next statement.
      if (ReadCmdStatement(*this, top.cmd)) {
        // Until this point the statement's findings sat in batch_, so stack_ did not change and
        // `top` stayed valid while it was read.
        Flush();
      } else {
        // Text within another cmd leaves it its folder and variables; a cmd of its own takes its
        // variable changes with it when it ends.
        if (top.cmd.within != nullptr) {
          top.cmd.within->folder = std::move(top.cmd.folder);
          top.cmd.within->pushed = std::move(top.cmd.pushed);
        } else {
          Undo(top.undoMark);
        }
        stack_.pop_back();
      }
      continue;
    }
    // Taken off before it is read, so what it queues lands in its place, ahead of everything named
    // after it.
    const std::unique_ptr<Frame> frame = std::move(stack_.back());
    stack_.pop_back();
    switch (frame->kind) {
      case Frame::Kind::kName:
        launches.push_back({std::string(frame->program), frame->launchKind});
        break;
      case Frame::Kind::kProgram:
        ReadProgram(*frame);
        break;
      case Frame::Kind::kCommandLine:
        if (const std::optional<Word> first = NextWindowsWord(frame->text, 0)) {
          // Only the first word is charged here; the arguments are left to whichever reader takes
          // them.
          Spend(first->end);
          const std::string_view program = Keep(first->text);
          Program(program, frame->text.substr(first->end), frame->folder, frame->launchKind);
        }
        break;
      case Frame::Kind::kPowerShell:
        ReadPowerShellText(*this, frame->text, frame->folder);
        break;
      // Handled above, before the frame is taken off; listed so that the switch covers the kind.
      case Frame::Kind::kCmd:
        break;
    }
    Flush();
  }
}

void Reader::ReadProgram(Frame& frame) {
  const std::string name = ProgramName(frame.program);
  const std::string_view arguments = frame.text;
  if (name == "cmd") {
    ReadCmdArguments(*this, arguments, frame.folder, frame.cmd.known, frame.cmd.feeds);
  } else if (name == "wscript" || name == "cscript") {
    ReadScriptHost(*this, arguments, frame.folder);
  } else if (name == "mshta") {
    ReadMshta(*this, arguments, frame.folder);
  } else if (name == "powershell" || name == "pwsh") {
    ReadPowerShellArguments(*this, arguments, frame.folder);
  } else if (name == "explorer") {
    Spend(arguments.size());
    ReadExplorer(*this, WindowsWords(arguments), 0, frame.folder);
  } else if (!ReadOtherProgram(*this, name, arguments, frame.folder)) {
    // A program that reads no file of its own: it runs, and what it is given is its data.
    Add(frame.program, frame.launchKind, frame.folder);
    // Each argument is reported as something opened, with no check that it names a file.
    Spend(arguments.size());
    for (const Word& word : WindowsWords(arguments))
      Add(word.text, LaunchKind::kOpen, frame.folder);
  }
}

}  // namespace command_line

std::string ProgramName(std::string_view path) {
  using command_line::IsBlank;
  while (!path.empty() && (IsBlank(path.back()) || path.back() == '"')) path.remove_suffix(1);
  while (!path.empty() && (IsBlank(path.front()) || path.front() == '"')) path.remove_prefix(1);
  const auto slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  // Trailing dots go first, so that "cmd.exe." also ends up as "cmd".
  if (EndsWithIgnoringCase(name, ".exe")) name.remove_suffix(4);
  std::string lower = command_line::Lower(name);
  if (lower == "%comspec%") lower = "cmd";
  return lower;
}

bool IsLaunchingProgram(std::string_view path) {
  static constexpr std::string_view kPrograms[] = {
      "cmd", "wscript", "cscript", "powershell", "pwsh", "mshta",
  };
  const std::string name = ProgramName(path);
  for (const std::string_view program : kPrograms) {
    if (name == program) return true;
  }
  return command_line::IsOtherLaunchingProgram(name);
}

std::vector<Launch> LaunchesOf(std::string_view program, std::string_view arguments) {
  // Unknown programs are turned away only at this outermost level; one named deeper in a line is
  // reported by ReadProgram together with its arguments.
  if (!IsLaunchingProgram(program) && ProgramName(program) != "explorer") return {};
  command_line::Reader reader(program.size() + arguments.size());
  reader.Program(program, arguments, {});
  reader.Run();
  // A member is not moved implicitly on return, so without std::move the list would be copied.
  return std::move(reader.launches);
}

}  // namespace dw::scan
