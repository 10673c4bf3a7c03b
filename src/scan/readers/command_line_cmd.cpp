// cmd's grammar: switches and /c, quoting, "^", %var% and delayed !var!, the separators & && ||
// | and line ends, redirections, parentheses, if, for, call, else, set, cd and pushd, start.
#include "scan/readers/command_line_cmd_words.h"
#include "scan/readers/command_line_launches.h"
#include "scan/readers/command_line_reader.h"
#include "scan/readers/name_folding.h"

namespace dw::scan::command_line {

namespace {

// One pass from left to right; a value put in is not searched for further marks. With only b set,
// to x, "%a%b%" becomes "%ax": a is unknown, so "%a" is copied and its closing mark opens "%b%".
// `changed` is set but never cleared, so the caller starts it at false.
std::string Expanded(Reader& reader, std::string_view text, char mark, bool& changed) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto open = text.find(mark, i);
    if (open == std::string_view::npos) break;
    const auto close = text.find(mark, open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    const std::string* value = reader.Variable(text.substr(open + 1, close - open - 1));
    // The value's length is charged before it is copied, so values cannot swell the text without
    // limit. When Spend refuses, the variable stays as written, just like an unset one.
    if (value != nullptr && reader.Spend(value->size())) {
      out += *value;
      changed = true;
      i = close + 1;
    } else {
      // Not set: the line keeps it as written; the closing mark may open the next one.
      out.append(text.substr(open, close - open));
      i = close;
    }
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

// What cmd hands a program: the rest of the statement without its escapes and redirections.
std::string HandedOn(std::string_view text) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '^') {
      // The character after "^" is copied unread, so an escaped quote opens nothing and an escaped
      // ">" redirects nothing: "a^>b" gives "a>b". A "^" at the very end is dropped.
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    if (!quoted && (c == '<' || c == '>')) {
      // "2>&1", ">>log": the target word goes with the redirection.
      while (i + 1 < text.size() && (text[i + 1] == '<' || text[i + 1] == '>')) ++i;
      while (i + 1 < text.size() && IsBlank(text[i + 1])) ++i;
      if (i + 1 < text.size() && text[i + 1] == '&') ++i;
      bool inner = false;
      while (i + 1 < text.size() && (inner || !IsBlank(text[i + 1]))) {
        if (text[i + 1] == '"') inner = !inner;
        ++i;
      }
      if (!out.empty() && out.back() >= '0' && out.back() <= '9') out.pop_back();
      continue;
    }
    out += c;
  }
  return out;
}

// The files the statement's "<" hands in as input.
std::vector<std::string> Inputs(std::string_view text) {
  std::vector<std::string> inputs;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '^') {
      ++i;
    } else if (c == '<') {
      if (std::optional<Word> word = CmdWord(text, i + 1, 0)) {
        inputs.push_back(std::move(word->text));
        // One less than the word's end, because the loop adds one: the search goes on right behind
        // the file name. A "<" in quotes or after "^" never gets here.
        i = word->end - 1;
      }
    }
  }
  return inputs;
}

// Commands that are reported neither themselves nor with their arguments; a label such as ":again"
// counts as one. The comparison is exact, so the verb has to come in lower case. echo, type and
// more are in the list too, but when their output is piped to a shell, FeedOutput reads them
// before Command passes over them.
bool IsQuiet(const std::string& verb) {
  static constexpr std::string_view kQuiet[] = {
      "exit",   "echo",    "echo.", "rem",    "cls",      "title",    "ver",      "color",
      "mode",   "pause",   "goto",  "shift",  "setlocal", "endlocal", "timeout",  "ping",
      "attrib", "del",     "erase", "copy",   "xcopy",    "move",     "type",     "more",
      "md",     "mkdir",   "rd",    "rmdir",  "ren",      "rename",   "taskkill", "reg",
      "verify", "vol",     "path",  "prompt", "assoc",    "ftype",    "break",    "dir",
      "find",   "findstr", "sort",  "choice", "chcp",     "net",      "sc",       "tasklist"};
  for (const std::string_view quiet : kQuiet) {
    if (verb == quiet) return true;
  }
  return !verb.empty() && verb[0] == ':';
}

// Reads one simple command that ReadCmdStatement has cut out of the line. Word positions are
// counted from the start of text_, not of the whole line. The object lives for one statement,
// while state_ is the line's own: what cd, pushd and popd do to the folder there holds for the
// statements that follow.
class Statement {
 public:
  Statement(Reader& reader, CmdState& state, std::string_view text, bool clean, bool plain)
      : reader_(reader), state_(state), text_(text), clean_(clean), plain_(plain && clean) {}

  void Read(const Word& first, Feeds output) {
    output_ = output;
    std::string lowered = Lower(first.text);
    std::string verb = ProgramName(first.text);
    // "cd..", "cd\": cd's argument glued to it.
    for (const std::string_view cd : {std::string_view("cd"), std::string_view("chdir")}) {
      // The character after the verb decides: "cd..\x" goes on with "..\x" and "cd\x" with "\x",
      // while a program called "cdrun" is left alone.
      if (lowered.size() > cd.size() && lowered.compare(0, cd.size(), cd) == 0 &&
          (lowered[cd.size()] == '.' || lowered[cd.size()] == '\\' || lowered[cd.size()] == '/')) {
        ChangeFolder(std::string_view(first.text).substr(cd.size()), first.end);
        return;
      }
    }
    if (output != Feeds::kNothing) FeedOutput(verb, first, output);
    Command(first, verb);
    if (!clean_) {
      // "<" hands a file in as input: commands for cmd itself, data for any other program.
      const LaunchKind kind =
          ReceivesInputAsCommands(verb, first.end) ? LaunchKind::kRun : LaunchKind::kOpen;
      for (const std::string& input : Inputs(text_)) reader_.Add(input, kind, state_.folder);
    }
  }

 private:
  void Command(const Word& first, const std::string& verb) {
    if (verb == "start") {
      Start(first.end);
    } else if (verb == "explorer") {
      ReadExplorer(reader_, Rest(first.end), 0, state_.folder);
    } else if (verb == "set") {
      Set(first.end);
    } else if (verb == "cd" || verb == "chdir") {
      ChangeFolder({}, first.end);
    } else if (verb == "pushd") {
      // Saved before the change, so that popd gets back the folder from before the pushd. A popd
      // with nothing saved leaves the folder as it is.
      state_.pushed.push_back(state_.folder);
      ChangeFolder({}, first.end);
    } else if (verb == "popd") {
      if (!state_.pushed.empty()) {
        state_.folder = std::move(state_.pushed.back());
        state_.pushed.pop_back();
      }
    } else if (IsQuiet(verb)) {
    } else if (IsLaunchingProgram(first.text)) {
      HandOn(first);
    } else {
      // Any other name is taken for a file that is run, and its arguments for files it may open,
      // all looked up from the current folder.
      reader_.Add(first.text, LaunchKind::kRun, state_.folder);
      for (const Word& word : Rest(first.end)) {
        reader_.Add(word.text, LaunchKind::kOpen, state_.folder);
      }
    }
  }

  // The words from `pos` to the end of the statement, without redirections. The whole stretch is
  // charged at once before the walk; the min keeps the subtraction from wrapping when `pos` lies
  // past the end.
  std::vector<Word> Rest(std::size_t pos) {
    std::vector<Word> words;
    reader_.Spend(text_.size() - std::min(pos, text_.size()));
    while (true) {
      while (pos < text_.size() && IsBlank(text_[pos])) ++pos;
      if (pos < text_.size() && (text_[pos] == '<' || text_[pos] == '>')) {
        // A redirection and its file are no argument.
        while (pos < text_.size() && (text_[pos] == '<' || text_[pos] == '>' || text_[pos] == '&'))
          ++pos;
        if (const std::optional<Word> target = CmdWord(text_, pos, 0)) pos = target->end;
        continue;
      }
      std::optional<Word> word = CmdWord(text_, pos, 0);
      if (!word) break;
      pos = word->end;
      // "2>x": the handle's number goes with the redirection.
      if (pos < text_.size() && text_[pos] == '>' && word->text.size() == 1 &&
          word->text[0] >= '0' && word->text[0] <= '9') {
        continue;
      }
      words.push_back(std::move(*word));
    }
    return words;
  }

  // The text a program gets as its arguments, with `known` telling the next reader how much of it
  // still has to be searched for special characters. A clean statement is passed on as a view of
  // itself. Otherwise escapes and redirections are taken out into a new string, which the reader
  // keeps, as the returned view would not outlive a local one. A special character left in it,
  // such as one that was escaped, sets kNothing.
  std::string_view Arguments(std::size_t from, Known& known) {
    const std::string_view rest = text_.substr(std::min(from, text_.size()));
    if (clean_) {
      known = plain_ ? Known::kNone : Known::kNoneOutsideQuotes;
      return rest;
    }
    std::string handed = HandedOn(rest);
    known = handed.find_first_of(kSpecial) == std::string::npos ? Known::kNone : Known::kNothing;
    return reader_.Keep(std::move(handed));
  }

  void HandOn(const Word& program) {
    Known known = Known::kNothing;
    const std::string_view arguments = Arguments(program.end, known);
    // A cmd it starts writes to where this command writes.
    const Feeds feeds = ProgramName(program.text) == "cmd" ? output_ : Feeds::kNothing;
    reader_.Program(reader_.Keep(program.text), arguments, state_.folder, LaunchKind::kRun, known,
                    feeds);
  }

  // Decides how a file behind "<" is reported: as run when a cmd or PowerShell reads it as
  // commands, else as opened. Only the arguments matter here, so `known` is filled in and dropped.
  bool ReceivesInputAsCommands(const std::string& verb, std::size_t from) {
    Known known = Known::kNothing;
    if (verb == "cmd") return CmdReadsInput(Arguments(from, known));
    if (verb == "powershell" || verb == "pwsh") {
      return PowerShellReadsInput(Arguments(from, known));
    }
    return false;
  }

  // This statement's output is read as commands by the next one.
  void FeedOutput(const std::string& verb, const Word& first, Feeds output) {
    if (verb == "type" || verb == "more" || verb == "cat") {
      // The receiving shell carries out what these files hold, so they are reported as run, not as
      // opened. Words that begin with "/" are switches.
      for (const Word& word : Rest(first.end)) {
        if (word.text.empty() || word.text[0] != '/') {
          reader_.Add(word.text, LaunchKind::kRun, state_.folder);
        }
      }
    } else if (verb == "echo") {
      Known known = Known::kNothing;
      // One character is skipped, the blank after echo: "echo start x" says "start x". The min
      // covers an echo that ends the statement.
      const std::string_view said = Arguments(std::min(first.end + 1, text_.size()), known);
      if (output == Feeds::kCmd) {
        // kNothing makes the text be searched afresh, since taking out the escapes can bring
        // separators to life: "echo a ^& b" says "a & b", which the receiving cmd reads as two
        // commands.
        reader_.CmdText(said, state_.folder, state_.delayed, Known::kNothing);
      } else {
        reader_.PowerShellText(said, state_.folder);
      }
    }
  }

  void Start(std::size_t pos) {
    // A copy: /d sets the folder for the started program alone, and the statements after this one
    // keep theirs.
    Folder folder = state_.folder;
    bool titled = false;
    std::optional<Word> word;
    while ((word = CmdWord(text_, pos, 0))) {
      pos = word->end;
      reader_.Spend(word->end - word->begin);
      const std::string lowered = Lower(word->text);
      if (!word->quoted && !lowered.empty() && lowered[0] == '/') {
        if (lowered == "/d") {
          if (std::optional<Word> dir = CmdWord(text_, pos, 0)) {
            pos = dir->end;
            folder = ChangedFolder(folder, dir->text);
          }
        } else if (lowered.size() > 2 && lowered.compare(0, 2, "/d") == 0) {
          folder = ChangedFolder(folder, std::string_view(word->text).substr(2));
        } else if (lowered == "/node" || lowered == "/affinity" || lowered == "/machine") {
          // These switches take the next word as their value; left in place, it would be taken for
          // the program.
          if (std::optional<Word> value = CmdWord(text_, pos, 0)) pos = value->end;
        }
        continue;
      }
      // The first quoted word is the window's title, even empty, when something follows it.
      if (word->quoted && !titled && CmdWord(text_, pos, 0)) {
        titled = true;
        continue;
      }
      break;
    }
    // Only switches, or nothing at all, followed start.
    if (!word) return;
    const std::string verb = ProgramName(word->text);
    if (verb == "explorer") return ReadExplorer(reader_, Rest(word->end), 0, folder);
    if (IsLaunchingProgram(word->text)) {
      Known known = Known::kNothing;
      const std::string_view arguments = Arguments(word->end, known);
      reader_.Program(reader_.Keep(word->text), arguments, folder, LaunchKind::kRun, known);
      return;
    }
    reader_.Add(word->text, LaunchKind::kStart, folder);
    for (const Word& argument : Rest(word->end)) {
      reader_.Add(argument.text, LaunchKind::kOpen, state_.folder);
    }
  }

  void Set(std::size_t pos) {
    std::string_view rest = text_.substr(std::min(pos, text_.size()));
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    if (rest.size() >= 2 && rest[0] == '/') return;  // set /a computes, set /p reads the input
    std::string assignment;
    if (!rest.empty() && rest.front() == '"') {
      const auto last = rest.rfind('"');
      // The assignment runs to the last quote, so "p=x.exe" in quotes gives p the value x.exe
      // without one. When the last quote is the opening one, at 0, the whole rest is taken.
      assignment = std::string(rest.substr(1, last == 0 ? std::string_view::npos : last - 1));
    } else {
      assignment = clean_ ? std::string(rest) : HandedOn(rest);
    }
    const auto equals = assignment.find('=');
    // Without "=", or with nothing before it, no variable is set. The first "=" divides, so later
    // ones belong to the value, as do blanks at its end.
    if (equals == std::string::npos || equals == 0) return;
    reader_.SetVariable(std::string_view(assignment).substr(0, equals),
                        assignment.substr(equals + 1));
  }

  void ChangeFolder(std::string_view glued, std::size_t pos) {
    // A path glued to the verb is used alone. Otherwise the whole rest of the statement is one
    // path, because cd needs no quotes around blanks: "cd My Files" goes to "My Files". Quotes are
    // dropped wherever they stand.
    std::string path(glued);
    if (path.empty()) {
      std::string_view rest = text_.substr(std::min(pos, text_.size()));
      while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
      if (rest.size() >= 2 && rest[0] == '/' && FoldAscii(rest[1]) == 'd') {
        rest.remove_prefix(2);
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
      }
      while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
      for (const char c : clean_ ? std::string(rest) : HandedOn(rest)) {
        if (c != '"') path += c;
      }
    }
    if (path.empty()) return;  // cd alone shows the folder
    state_.folder = ChangedFolder(state_.folder, path);
  }

  Reader& reader_;
  CmdState& state_;
  std::string_view text_;
  // True when nothing has to be taken out of text_: Arguments then passes it on unchanged, and
  // Read does not look for "<". plain_ promises more, that quoted parts hold nothing special
  // either, so the constructor allows it only together with clean_.
  bool clean_;
  bool plain_;
  Feeds output_ = Feeds::kNothing;
};

// cmd keeps the quotes of a command that is one quoted program name with a blank in it: two
// quotes only, nothing special between them, no /s, and the name that of a file it runs. The
// file is not there to ask, so a name with a runnable extension whose first word is no command
// stands for one.
bool KeepsQuotes(std::string_view command, bool stripping) {
  if (stripping) return false;
  // The command must begin with a quote, which ReadCmdArguments checks first. "My Tool.exe" in
  // quotes keeps them: two quotes, a blank, the first word no command, the extension exe. "start
  // x.exe" in quotes loses them because of its first word.
  const auto second = command.find('"', 1);
  if (second == std::string_view::npos || command.find('"', second + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view inner = command.substr(1, second - 1);
  if (inner.find_first_of("&<>()@^|") != std::string_view::npos) return false;
  const auto blank = inner.find_first_of(" \t");
  if (blank == std::string_view::npos) return false;
  const std::string verb = ProgramName(inner.substr(0, blank));
  if (IsQuiet(verb) || IsLaunchingProgram(verb) ||
      IsAny(verb,
            {"start", "call", "if", "for", "set", "cd", "chdir", "pushd", "popd", "explorer"})) {
    return false;
  }
  const std::string extension = Lower(Extension(inner));
  return IsAny(extension, {"exe", "com", "bat", "cmd", "vbs", "vbe", "js",  "jse", "wsf", "wsh",
                           "ps1", "msi", "hta", "scr", "pif", "sct", "wsc", "cpl", "inf", "lnk"});
}

// Where the output of a command that ends at `end` goes: down a pipe after it (after the
// groups it closes) to a cmd or a PowerShell that reads it as commands, or where its own cmd's
// output goes.
Feeds PipedTo(Reader& reader, std::string_view text, std::size_t end, int depth, Feeds inherited) {
  // In "(echo start x) | cmd" the echo ends at ")", the walk steps over it to "|", and the cmd
  // there has no switches and so reads its input: kCmd. A "||" is no pipe, so the output goes
  // where it went before.
  std::size_t next = end;
  while (next < text.size() && (text[next] == ')' || IsBlank(text[next]))) ++next;
  if (next >= text.size() || text[next] != '|' ||
      (next + 1 < text.size() && text[next + 1] == '|')) {
    return inherited;
  }
  std::size_t at = next + 1;
  while (at < text.size() && (IsBlank(text[at]) || text[at] == '@' || text[at] == '(')) ++at;
  const std::optional<Word> receiver = CmdWord(text, at, depth);
  if (!receiver) return Feeds::kNothing;
  std::string name = ProgramName(receiver->text);
  while (!name.empty() && name.back() == ')') name = ProgramName(name.substr(0, name.size() - 1));
  const StatementEnd its = FindStatementEnd(text, receiver->end, depth);
  reader.Spend(its.end - at);
  const std::string_view arguments = text.substr(receiver->end, its.end - receiver->end);
  if (name == "cmd" && CmdReadsInput(arguments)) return Feeds::kCmd;
  if ((name == "powershell" || name == "pwsh") && PowerShellReadsInput(arguments)) {
    return Feeds::kPowerShell;
  }
  // Not `inherited`: the pipe takes the output away, so an outer shell no longer gets it directly.
  return Feeds::kNothing;
}

// The largest value of the type, which no position in a text can reach. ReadFor has three answers:
// this one, the position of the command, or nothing when there is no "do".
constexpr std::size_t kLoopRead = static_cast<std::size_t>(-1);

// "for %i in (set) do command": where the command begins, or kLoopRead when the loop was read
// whole, its command once for each item of a plain set with the item in the variable's place.
// What the loop runs over is no command.
std::optional<std::size_t> ReadFor(Reader& reader, CmdState& state, std::size_t at) {
  const std::string_view text = state.text;
  std::string variable;
  bool switched = false;
  bool inSet = false;
  bool plain = true;
  std::vector<std::string_view> items;
  std::optional<Word> word;
  while ((word = CmdWord(text, at, 0)) && Lower(word->text) != "do") {
    at = word->end;
    reader.Spend(word->end - word->begin);
    // The word as written, with its parentheses and quotes. The variable keeps its percent signs
    // this way, so "%i" or "%%i" is later found in the command just as it is spelled there.
    std::string_view raw = text.substr(word->begin, word->end - word->begin);
    if (!inSet && raw.size() >= 2 && raw[0] == '%') {
      variable = raw;
    } else if (!inSet && raw[0] == '/') {
      switched = true;  // /f, /l, /r, /d: no plain list of names
    } else if (!inSet && Lower(raw) == "in") {
      inSet = true;
    } else if (inSet) {
      while (!raw.empty() && raw.front() == '(') raw.remove_prefix(1);
      while (!raw.empty() && raw.back() == ')') raw.remove_suffix(1);
      // Wildcards, variables and quoted commands stand for items that cannot be told from the
      // text, so the set is not gone through.
      if (raw.find_first_of("*?%!'`") != std::string_view::npos) plain = false;
      if (!raw.empty()) items.push_back(raw);
    }
  }
  if (!word) return std::nullopt;
  std::size_t begin = word->end;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  if (switched || !plain || variable.empty() || items.empty() || !reader.LoopWorkLeft()) {
    // The caller then reads the command once, with the variable left in it.
    return begin;
  }
  // Loops nested in the command: the innermost one's command decides where this one's ends.
  std::size_t inner = begin;
  while (const std::optional<Word> nested = CmdWord(text, inner, 0)) {
    if (ProgramName(nested->text) != "for") break;
    std::size_t next = nested->end;
    std::optional<Word> word;
    while ((word = CmdWord(text, next, 0)) && Lower(word->text) != "do") next = word->end;
    if (!word || !reader.SpendOnLoops(word->end - inner)) return begin;
    inner = word->end;
    while (inner < text.size() && IsBlank(text[inner])) ++inner;
  }
  const std::size_t end = inner < text.size() && text[inner] == '('
                              ? GroupEnd(text, inner)
                              : LoopCommandEnd(text, inner, state.depth);
  const std::string_view command = text.substr(begin, end - begin);
  // The repeated text is charged before any of it is built: three items and a command of 20
  // characters cost 20 and then 60. A command that never names the variable would read the same
  // each time, so it is read once.
  if (!reader.SpendOnLoops(command.size()) || command.find(variable) == std::string_view::npos ||
      !reader.SpendOnLoops(items.size() * command.size())) {
    return begin;
  }
  const Feeds output = PipedTo(reader, text, end, state.depth, state.feeds);
  for (const std::string_view item : items) {
    std::string read;
    for (std::size_t i = 0; i < command.size();) {
      // "for %i in (a.exe b.exe) do start %i" is read as "start a.exe" and then "start b.exe".
      if (command.compare(i, variable.size(), variable) == 0) {
        read += item;
        i += variable.size();
      } else {
        read += command[i++];
      }
    }
    if (!reader.Spend(read.size())) break;
    reader.CmdText(reader.Keep(std::move(read)), state.folder, state.delayed, Known::kNothing,
                   output, &state);
  }
  // Past the whole command, also when the loop above stopped early, so the command is not read
  // once more with the bare variable in it.
  state.pos = end;
  return kLoopRead;
}

}  // namespace

// The folder that cd with `path` leads to from `folder`, worked out from the text alone. With
// "a\b" as the folder, "..\c" gives "a\c", "\c" gives "c", and "E:\c" gives "c" as well.
Folder ChangedFolder(const Folder& folder, std::string_view path) {
  Folder changed = folder;
  if (path.find_first_of("%!") != std::string_view::npos ||
      (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
       (path[1] == '\\' || path[1] == '/'))) {
    // A variable without a value or a network share leads to no place that can be named on the
    // drive, so the folder is marked as not known.
    changed.known = false;
    return changed;
  }
  if (path.size() >= 2 && path[1] == ':') {
    changed = {};  // a worm writes the letter the stick had where it spread from
    path.remove_prefix(2);
  }
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) changed.path.clear();
  while (!path.empty()) {
    const auto slash = path.find_first_of("\\/");
    std::string_view part = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    // Checked before the dots at the end of a part are cut off, which would turn ".." into
    // nothing. At the root it changes nothing.
    if (part == "..") {
      const auto last = changed.path.rfind('\\');
      changed.path.erase(last == std::string::npos ? 0 : last);
      continue;
    }
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
    // Empty parts come from doubled slashes and from ".", whose dot was just cut off. Windows
    // ignores dots and blanks at the end of a name, so "x." is the folder "x".
    if (part.empty()) continue;
    if (!changed.path.empty()) changed.path += '\\';
    changed.path += part;
  }
  return changed;
}

namespace {

// cmd's switches before its command: /c or /r run the command and end, /k runs it and then
// reads the input, none reads the input. Sets `command` to what follows /c, /k or /r.
bool SwitchesReadInput(std::string_view arguments, std::string_view& command) {
  std::size_t i = 0;
  while (i < arguments.size()) {
    while (i < arguments.size() && IsBlank(arguments[i])) ++i;
    // Here the switches are over and none of them was /c, /k or /r; `command` stays as the caller
    // set it.
    if (i >= arguments.size() || arguments[i] != '/') return true;
    const char letter = i + 1 < arguments.size() ? FoldAscii(arguments[i + 1]) : '\0';
    if (letter == 'c' || letter == 'k' || letter == 'r') {
      command = arguments.substr(i + 2);
      return letter == 'k';
    }
    // A switch ends at a blank or at the next "/", so "/q/c dir" is read as /q and then /c.
    ++i;
    while (i < arguments.size() && !IsBlank(arguments[i]) && arguments[i] != '/') ++i;
  }
  return true;
}

}  // namespace

bool CmdReadsInput(std::string_view arguments) {
  std::string_view command;
  if (SwitchesReadInput(arguments, command)) return true;
  // The input passes to what the command starts: a cmd there that reads its input reads it.
  std::size_t pos = 0;
  // Every word is looked at, not just the first, so a cmd deeper inside is found by the same walk.
  // For "/c cmd /c cmd" the first inner cmd has a /c and reads nothing, the walk goes on, and the
  // last one has no switches: true.
  while (pos < command.size()) {
    const std::optional<Word> word = CmdWord(command, pos, 0);
    if (!word) {
      // No word starts here, as at a separator; one step forward keeps the loop moving.
      ++pos;
      continue;
    }
    pos = word->end;
    std::string name = ProgramName(word->text);
    while (!name.empty() && (name.front() == '(' || name.front() == '@')) name.erase(0, 1);
    if (name == "powershell" || name == "pwsh") {
      const std::string_view rest = command.substr(pos);
      // Cut at the end of the statement, so the switches of a later command are not taken for this
      // one's. The first PowerShell found settles the answer.
      return PowerShellReadsInput(rest.substr(0, FindStatementEnd(rest, 0, 0).end));
    }
    if (name != "cmd") continue;
    const std::string_view rest = command.substr(pos);
    std::string_view inner;
    if (SwitchesReadInput(rest.substr(0, FindStatementEnd(rest, 0, 0).end), inner)) return true;
  }
  return false;
}

// Reads the switches, finds the command behind them, and passes it on after the two things cmd
// does to the line as a whole: stripping quotes and putting in the %var% values.
void ReadCmdArguments(Reader& reader, std::string_view arguments, const Folder& folder, Known known,
                      Feeds feeds) {
  std::size_t i = 0;
  bool delayed = false;
  bool stripping = false;
  std::string_view command;
  while (i < arguments.size()) {
    while (i < arguments.size() && IsBlank(arguments[i])) ++i;
    if (i >= arguments.size() || arguments[i] != '/') {
      // Without /c, /k or /r cmd runs nothing, but a worm's line is read all the same.
      command = arguments.substr(i);
      break;
    }
    const char letter = i + 1 < arguments.size() ? FoldAscii(arguments[i + 1]) : '\0';
    if (letter == 'c' || letter == 'k' || letter == 'r') {
      command = arguments.substr(i + 2);
      break;
    }
    const std::size_t start = i;
    ++i;
    while (i < arguments.size() && !IsBlank(arguments[i]) && arguments[i] != '/') ++i;
    if (letter == 's') stripping = true;
    if (letter == 'v') {
      const std::string value = Lower(arguments.substr(start + 2, i - start - 2));
      // "/v" and "/v:on" turn on !var!, and any other value, such as ":off", turns it off. When
      // the switch is given twice, the last one counts.
      delayed = value.empty() || value == ":on";
    }
  }
  reader.Spend(i);
  while (!command.empty() && IsBlank(command.front())) command.remove_prefix(1);
  if (command.empty()) return;
  if (command.front() == '"' && !KeepsQuotes(command, stripping)) {
    // cmd strips the first and the last quote of a quoted command and runs what remains.
    command.remove_prefix(1);
    const auto last = command.rfind('"');
    if (last != std::string_view::npos) command = command.substr(0, last);
    // Text that stood between the quotes now stands open, so a promise about the part outside
    // quotes no longer holds. Only kNone, which covers the whole text, survives.
    if (known != Known::kNone) known = Known::kNothing;
  }
  // Done once, before the line is split into statements, as cmd does: a variable set earlier on
  // the same line does not show in %var%, only in !var!. A value may bring in separators of its
  // own, so the new text is searched afresh.
  if (reader.HasVariables() && command.find('%') != std::string_view::npos) {
    bool changed = false;
    std::string expanded = Expanded(reader, command, '%', changed);
    if (changed) {
      command = reader.Keep(std::move(expanded));
      known = Known::kNothing;
    }
  }
  reader.CmdText(command, folder, delayed, known, feeds);
}

// Goes on from state.pos until one simple command has been read, stepping over groups and over
// words that only lead up to a command. True means that the caller should call again, even when
// the position is already at the end; the next call then returns false.
bool ReadCmdStatement(Reader& reader, CmdState& state) {
  const std::string_view text = state.text;
  std::size_t pos = state.pos;
  while (true) {
    while (pos < text.size() && (IsBlank(text[pos]) || text[pos] == '@' || text[pos] == '&' ||
                                 text[pos] == '|' || text[pos] == ';' || text[pos] == ',')) {
      ++pos;
    }
    // Each round costs at least one unit, so a long run of parentheses or prefixes uses up the
    // allowance too. When it is gone, the rest of the text is given up.
    if (pos >= text.size() || !reader.Spend(1)) {
      state.pos = text.size();
      return false;
    }
    if (text[pos] == '(') {
      ++state.depth;
      // A group has to be split at its ")", so an earlier promise that the text holds nothing
      // special is dropped; FindStatementEnd then looks for the end.
      state.known = Known::kNothing;
      ++pos;
      continue;
    }
    if (text[pos] == ')') {
      // A ")" that closes no group is stepped over without taking the depth below zero.
      if (state.depth > 0) --state.depth;
      ++pos;
      continue;
    }
    const std::optional<Word> first = CmdWord(text, pos, state.depth);
    if (!first) {
      // A redirection before the command (">nul start x"): its file is no command.
      while (pos < text.size() && (text[pos] == '<' || text[pos] == '>' || text[pos] == '&')) ++pos;
      if (const std::optional<Word> target = CmdWord(text, pos, state.depth)) pos = target->end;
      continue;
    }
    reader.Spend(first->end - first->begin);
    if (first->text.size() == 1 && first->text[0] >= '0' && first->text[0] <= '9' &&
        first->end < text.size() && (text[first->end] == '>' || text[first->end] == '<')) {
      pos = first->end;  // "2>nul": a handle's redirection
      continue;
    }
    const std::string verb = ProgramName(first->text);
    if (verb == "if") {
      // Whether the condition holds is not asked: the command behind it is read like any other,
      // and so is the one behind else.
      pos = AfterCondition(text, first->end);
      continue;
    }
    if (verb == "else" || verb == "call") {
      pos = first->end;
      continue;
    }
    if (verb == "for") {
      const std::optional<std::size_t> body = ReadFor(reader, state, first->end);
      // Without "do" there is no command to read in what is left.
      if (!body) {
        state.pos = text.size();
        return true;
      }
      if (*body == kLoopRead) return true;
      pos = *body;
      continue;
    }
    if (verb == "rem" || first->text.starts_with("::")) {
      // A remark swallows separators up to the end of its line: in "rem x & start y" nothing is
      // started.
      const auto line = text.find_first_of("\r\n", first->end);
      state.pos = line == std::string_view::npos ? text.size() : line;
      return true;
    }
    // Used as it stands when the text is known to hold no separators: the statement then runs to
    // the end of the text. It is plain only for kNone, as kNoneOutsideQuotes leaves open what the
    // quotes hold.
    StatementEnd end{text.size(), true, state.known == Known::kNone};
    if (state.known == Known::kNothing) {
      end = FindStatementEnd(text, first->begin, state.depth);
      reader.Spend(end.end - first->begin);
    }
    std::size_t next = end.end;
    // Asked before the depth and the position change, since it starts from where the statement
    // ends and needs the depth that held inside it.
    const Feeds output = PipedTo(reader, text, next, state.depth, state.feeds);
    if (next < text.size() && text[next] == ')' && state.depth > 0) --state.depth;
    // Steps over one character of the separator; the second one of "&&" or "||" is skipped at the
    // start of the next call.
    if (next < text.size()) ++next;
    state.pos = next;
    std::string_view statement = text.substr(first->begin, end.end - first->begin);
    bool clean = end.clean;
    const bool plain = end.plain;
    Word word = *first;
    // The word's place is now counted from the start of the statement: in "a & start x" it moves
    // from 4..9 to 0..5.
    word.end -= word.begin;
    word.begin = 0;
    // Done for each statement as its turn comes, so a value set by the statement before it is
    // already there.
    if (state.delayed && reader.HasVariables() && statement.find('!') != std::string_view::npos) {
      bool changed = false;
      std::string expanded = Expanded(reader, statement, '!', changed);
      if (changed) {
        statement = reader.Keep(std::move(expanded));
        // The values may hold escapes or redirections, so the text no longer counts as clean, nor
        // as plain.
        clean = false;
        // The command's own name may have come from a variable, so the first word is read again.
        // When the values leave no word, there is nothing to run.
        const std::optional<Word> again = CmdWord(statement, 0, 0);
        if (!again) return true;
        word = *again;
      }
    }
    Statement(reader, state, statement, clean, plain).Read(word, output);
    return true;
  }
}

}  // namespace dw::scan::command_line
