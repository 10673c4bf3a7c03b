#pragma once

// The command-line reader's inside, shared by the files that each read one family of programs.
// Programs hand command lines on to each other; each hand-over is a frame on an explicit stack,
// so nesting is followed as deep as the text goes without deepening the call stack.

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scan/readers/command_line_launches.h"

namespace dw::scan::command_line {

bool IsBlank(char c);

// A word of a command line: its text with quotes and escapes removed, where it lay in the text
// it came from, and whether it began with a quote.
// The longest command line cmd reads, and so the longest value a variable can take.
inline constexpr std::size_t kLongestCmdLine = 8191;

struct Word {
  std::string text;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool quoted = false;
};

// The next word as Windows programs split their command lines: blanks separate, double quotes
// group and are dropped. Starts at `pos`; empty optional at the end.
std::optional<Word> NextWindowsWord(std::string_view text, std::size_t pos);
std::vector<Word> WindowsWords(std::string_view text);

std::string Lower(std::string_view text);

inline bool IsAny(const std::string& word, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    if (word == name) return true;
  }
  return false;
}

// What is known of a cmd text without reading it: nothing; that it holds no character special
// to cmd outside quotes (so it is one statement); or none anywhere, so that it stays one
// statement whichever quotes are stripped from it.
enum class Known { kNothing, kNoneOutsideQuotes, kNone };

// Where a command's output goes: to a cmd or a PowerShell that reads it as commands, or not.
enum class Feeds { kNothing, kCmd, kPowerShell };

// The folder a command runs in, relative to the drive's root; `known` is false once a command
// changed it to a place the line does not show (another drive, a variable).
struct Folder {
  std::string path;
  bool known = true;
};

struct CmdState;

class Reader {
 public:
  explicit Reader(std::size_t inputSize);

  std::vector<Launch> launches;

  // Queue `program` with `arguments` to be read next, in the folder `folder`. `kind` is how a
  // program that is no reader of its own is named (kRun when created as a process, kStart when
  // handed to the shell).
  void Program(std::string_view program, std::string_view arguments, const Folder& folder,
               LaunchKind kind = LaunchKind::kRun, Known known = Known::kNothing,
               Feeds feeds = Feeds::kNothing);
  // Queue a whole command line: its first word is the program.
  void CommandLine(std::string_view line, const Folder& folder, LaunchKind kind);
  // Queue cmd's commands.
  // `within`: the cmd whose own commands these are (a loop's body), which keeps what they set
  // and where they move.
  void CmdText(std::string_view text, const Folder& folder, bool delayed, Known known,
               Feeds feeds = Feeds::kNothing, CmdState* within = nullptr);
  void PowerShellText(std::string_view text, const Folder& folder);

  void Run();

  // Name `name` in `folder`.
  void Add(std::string_view name, LaunchKind kind, const Folder& folder);

  // Text that outlives the frame that made it.
  std::string_view Keep(std::string text);

  // Spends `bytes` of the reading's work; false once the work is spent. The work is bounded by
  // the line's size times the longest line cmd reads: nothing a line holds makes reading it
  // cost more than reading each of its bytes as a whole command line of its own.
  bool Spend(std::size_t bytes);

  bool HasVariables() const { return !variables_.empty(); }

  // Loops nested in loops multiply what they run; their copies of their commands have a share
  // of the work of their own, a multiple of the line's size. Past it a loop's command is read
  // once as written, and the rest of the line is read all the same.
  bool SpendOnLoops(std::size_t bytes);
  bool LoopWorkLeft() const { return loopBudget_ > 0; }

  // cmd's environment, shared by nested cmd frames; a frame's changes are undone when it ends.
  const std::string* Variable(std::string_view name) const;
  void SetVariable(std::string_view name, std::string value);

  struct Frame;

 private:
  void ReadProgram(Frame& frame);
  void Undo(std::size_t mark);
  void Flush();

  // What one step named and handed on, in order; pushed on the stack once the step is done.
  std::vector<std::unique_ptr<Frame>> batch_;
  std::vector<std::unique_ptr<Frame>> stack_;
  std::deque<std::string> kept_;
  std::size_t budget_;
  std::size_t loopBudget_;
  std::unordered_map<std::string, std::string> variables_;
  std::vector<std::pair<std::string, std::optional<std::string>>> undo_;
};

// The state of one cmd reading: the text, where reading stands, its folder and pushd stack.
struct CmdState {
  std::string_view text;
  std::size_t pos = 0;
  int depth = 0;  // open parentheses
  bool delayed = false;
  Known known = Known::kNothing;
  Feeds feeds = Feeds::kNothing;  // where the output of its commands goes
  Folder folder;
  std::vector<Folder> pushed;
  CmdState* within = nullptr;
};

struct Reader::Frame {
  enum class Kind { kName, kProgram, kCommandLine, kCmd, kPowerShell } kind = Kind::kProgram;
  std::string_view program;
  std::string_view text;
  Folder folder;
  LaunchKind launchKind = LaunchKind::kRun;
  std::size_t undoMark = 0;
  CmdState cmd;
};

// Each family's reader. The cmd and PowerShell readers read one statement per call and return
// false when their text is done, so what a statement hands on is read before the next one.
bool ReadCmdStatement(Reader& reader, CmdState& state);
void ReadCmdArguments(Reader& reader, std::string_view arguments, const Folder& folder, Known known,
                      Feeds feeds);
void ReadPowerShellText(Reader& reader, std::string_view text, const Folder& folder);
void ReadPowerShellArguments(Reader& reader, std::string_view arguments, const Folder& folder);
void ReadScriptHost(Reader& reader, std::string_view arguments, const Folder& folder);
void ReadMshta(Reader& reader, std::string_view arguments, const Folder& folder);
// A VBScript or JScript body: the strings it runs are read as command lines.
void ReadScriptBody(Reader& reader, std::string_view body, bool vbscript, const Folder& folder);
void ReadExplorer(Reader& reader, const std::vector<Word>& words, std::size_t from,
                  const Folder& folder);
// The other Windows programs that run a file given to them; false when `name` is none of them.
bool ReadOtherProgram(Reader& reader, const std::string& name, std::string_view arguments,
                      const Folder& folder);
bool IsOtherLaunchingProgram(const std::string& name);

// True when cmd, reading `arguments`, takes commands from its input (no /c or /r, or /k).
bool CmdReadsInput(std::string_view arguments);
// True when PowerShell, reading `arguments`, takes its commands from its input.
bool PowerShellReadsInput(std::string_view arguments);

// `folder` after cmd's cd to `path`.
Folder ChangedFolder(const Folder& folder, std::string_view path);

}  // namespace dw::scan::command_line
