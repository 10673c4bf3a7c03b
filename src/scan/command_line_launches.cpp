/*
 * Works out which files a command line would run, start or open. LaunchesOf gives a program and
 * its arguments to Reader::Program, which picks a reading method by the program's name. Those
 * methods split the text with Tokens, and for cmd and PowerShell first with Statements, and record
 * what they find in `launches` through Add. When the command is itself a launching program, the
 * unsplit rest of the line goes back to Program one level deeper, up to kMostNesting. Nothing is
 * executed and no file is looked up.
 */
#include "scan/command_line_launches.h"

#include <cstdint>

#include "scan/name_folding.h"

namespace dw::scan {

namespace {

// Programs hand their command lines on to each other; a worm may nest them, but not for ever.
constexpr int kMostNesting = 4;

// A word with what its text no longer shows. `end` lets a caller pass on the rest of the original
// line with its quotes intact, which joining the words again could not do.
struct Token {
  std::string text;
  bool quoted = false;   // it began with a quote
  std::size_t end = 0;   // where it ended in the text it came from
  char redirect = '\0';  // '<' or '>' for cmd's redirection targets
};

// In this reader, double quotes group words in all three. kCmd adds "^" as escape and the
// redirection signs, kPowerShell adds single quotes and the backtick.
enum class Syntax { kWindows, kCmd, kPowerShell };

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Words as the program of `syntax` splits them; quotes group and are dropped.
std::vector<Token> Tokens(std::string_view text, Syntax syntax) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) break;
    Token token;
    // A redirection sign and its target make one token, with or without blanks between them:
    // "x.bat<in.txt" gives "x.bat" and then "in.txt" marked '<'.
    if (syntax == Syntax::kCmd && (text[i] == '<' || text[i] == '>')) {
      token.redirect = text[i];
      while (i < n && (text[i] == '<' || text[i] == '>')) ++i;
      while (i < n && IsBlank(text[i])) ++i;
      if (i < n && text[i] == '&') ++i;  // 2>&1
    }
    // Looks at the first character only, so a word with quotes further in does not count as
    // quoted.
    token.quoted = i < n && (text[i] == '"' || (syntax == Syntax::kPowerShell && text[i] == '\''));
    char quote = '\0';
    while (i < n) {
      const char c = text[i];
      // Inside quotes blanks and "^" are plain text; only PowerShell's backtick still escapes, and
      // only within double quotes. An unclosed quote runs to the end of the text.
      if (quote != '\0') {
        if (c == quote) {
          quote = '\0';
        } else if (syntax == Syntax::kPowerShell && quote == '"' && c == '`' && i + 1 < n) {
          token.text += text[++i];
        } else {
          token.text += c;
        }
        ++i;
        continue;
      }
      // A quote does not end a word, so a"b c"d is the single word ab cd.
      if (IsBlank(c)) break;
      if (syntax == Syntax::kCmd && (c == '<' || c == '>')) break;
      if (c == '"' || (syntax == Syntax::kPowerShell && c == '\'')) {
        quote = c;
      } else if (syntax == Syntax::kCmd && c == '^' && i + 1 < n) {
        token.text += text[++i];
      } else if (syntax == Syntax::kPowerShell && c == '`' && i + 1 < n) {
        token.text += text[++i];
      } else {
        token.text += c;
      }
      ++i;
    }
    token.end = i;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Pieces of a command line between separators outside quotes: cmd's "&", "&&", "|", "||" and
// line ends; PowerShell's ";", "|", "&&" and line ends.
std::vector<std::string_view> Statements(std::string_view text, Syntax syntax) {
  std::vector<std::string_view> pieces;
  char quote = '\0';
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
      continue;
    }
    if (c == '"' || (syntax == Syntax::kPowerShell && c == '\'')) {
      quote = c;
      continue;
    }
    if (syntax == Syntax::kCmd && c == '^') {
      // Skips the escaped character, so "^&" does not cut the command.
      ++i;
      continue;
    }
    bool cut = c == '|' || c == '\n' || c == '\r';
    if (syntax == Syntax::kCmd) cut = cut || c == '&';
    if (syntax == Syntax::kPowerShell) {
      cut = cut || c == ';' || (c == '&' && i + 1 < text.size() && text[i + 1] == '&');
    }
    if (!cut) continue;
    // cmd's "2>&1" is no separator.
    if (syntax == Syntax::kCmd && c == '&' && i > 0 && text[i - 1] == '>') continue;
    // "a.exe && b.vbs" gives "a.exe " and " b.vbs", as the loop below swallows the second "&". CR
    // LF leaves an empty piece, in which the callers find no words.
    pieces.push_back(text.substr(start, i - start));
    while (i + 1 < text.size() && (text[i + 1] == c)) ++i;
    start = i + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// Used before comparing with the lower-case words in this file; the recorded launches keep the
// spelling of the command line.
std::string Lower(std::string_view text) {
  std::string out;
  AppendFolded(out, text);
  return out;
}

// Script hosts' and PowerShell's own quoting around a name: 'x.vbs', (x.vbs).
std::string Unwrapped(std::string_view word) {
  const auto first = word.find_first_not_of("('");
  const auto last = word.find_last_not_of(")'");
  if (first == std::string_view::npos || last == std::string_view::npos || first > last) return {};
  return std::string(word.substr(first, last - first + 1));
}

// Collects launches during one reading. Program is the way in and also the way back for nested
// commands, with `depth` carried along as the guard against endless nesting.
class Reader {
 public:
  std::vector<Launch> launches;

  void Program(std::string_view path, std::string_view arguments, int depth) {
    // LaunchesOf starts at depth 0 and each hand-over adds 1, so depths 0 to 4 are read and a
    // program at depth 5 is dropped.
    if (depth > kMostNesting) return;
    // A name not listed here adds nothing, so recording the program itself is up to the caller.
    const std::string name = ProgramName(path);
    if (name == "cmd") {
      Cmd(arguments, depth);
    } else if (name == "wscript" || name == "cscript") {
      ScriptHost(arguments);
    } else if (name == "mshta") {
      FirstWord(arguments, LaunchKind::kRun);
    } else if (name == "rundll32") {
      Rundll32(arguments);
    } else if (name == "regsvr32") {
      // regsvr32 takes several files in one call, so all words that are not switches are recorded.
      for (const Token& t : Tokens(arguments, Syntax::kWindows)) {
        if (t.text.empty() || t.text[0] == '/' || t.text[0] == '-') continue;
        Add(t.text, LaunchKind::kRun);
      }
    } else if (name == "msiexec") {
      Msiexec(arguments);
    } else if (name == "powershell" || name == "pwsh") {
      PowerShell(arguments, depth);
    } else if (name == "conhost") {
      Conhost(arguments, depth);
    } else if (name == "explorer") {
      Explorer(Tokens(arguments, Syntax::kWindows), 0);
    }
  }

 private:
  void Add(std::string_view name, LaunchKind kind) {
    std::string text = Unwrapped(name);
    // Empty names are dropped here, so the reading methods need not test for them.
    if (!text.empty()) launches.push_back({std::move(text), kind});
  }

  // Takes the first word that is not a switch and leaves the rest, which are arguments to what
  // runs.
  void FirstWord(std::string_view arguments, LaunchKind kind) {
    for (const Token& t : Tokens(arguments, Syntax::kWindows)) {
      if (!t.text.empty() && t.text[0] == '/') continue;
      Add(t.text, kind);
      return;
    }
  }

  // `from` skips the words already used, such as "explorer" itself when the caller split the whole
  // statement.
  void Explorer(const std::vector<Token>& tokens, std::size_t from) {
    for (std::size_t i = from; i < tokens.size(); ++i) {
      std::string_view word = tokens[i].text;
      // "/select,x", "/e,x", "/root,x": the part after the comma names the place.
      if (!word.empty() && word[0] == '/') {
        const auto comma = word.find(',');
        // A switch without a comma, such as "/n", names no place.
        if (comma == std::string_view::npos) continue;
        word.remove_prefix(comma + 1);
      }
      Add(word, LaunchKind::kOpen);
    }
  }

  // cmd: switches up to /c, /k or /r, then the rest of the line is the command, written glued
  // to the switch or not. Without one of them cmd runs nothing, but a worm's line is read all
  // the same.
  void Cmd(std::string_view arguments, int depth) {
    std::size_t i = 0;
    std::string_view command = arguments;
    while (i < arguments.size()) {
      while (i < arguments.size() && IsBlank(arguments[i])) ++i;
      if (i >= arguments.size() || arguments[i] != '/') {
        command = arguments.substr(i);
        break;
      }
      // For "/q /c x.vbs", "q" is stepped over and "c" makes " x.vbs" the command. Glued forms
      // work too: "/cx.vbs" gives "x.vbs".
      const char letter = i + 1 < arguments.size() ? FoldAscii(arguments[i + 1]) : '\0';
      if (letter == 'c' || letter == 'k' || letter == 'r') {
        command = arguments.substr(i + 2);
        break;
      }
      ++i;
      while (i < arguments.size() && !IsBlank(arguments[i]) && arguments[i] != '/') ++i;
      // If the line ends after this switch, there is no command left to read.
      command = {};
    }
    const auto first = command.find_first_not_of(" \t");
    if (first == std::string_view::npos) return;
    command.remove_prefix(first);
    if (command.front() == '"') {
      // cmd strips the first and the last quote of a quoted command and runs what remains.
      std::string_view inner = command.substr(1);
      const auto last = inner.rfind('"');
      if (last != std::string_view::npos) inner = inner.substr(0, last);
      // The count shows whether the stripped reading found anything. If not, the command is read
      // again as written, so a wrong guess about the quotes loses nothing.
      const std::size_t before = launches.size();
      CmdCommands(inner, depth);
      if (launches.size() > before) return;
    }
    CmdCommands(command, depth);
  }

  void CmdCommands(std::string_view command, int depth) {
    for (const std::string_view statement : Statements(command, Syntax::kCmd)) {
      CmdStatement(statement, depth);
    }
  }

  void CmdStatement(std::string_view statement, int depth) {
    std::vector<Token> all = Tokens(statement, Syntax::kCmd);
    std::vector<Token> words;
    for (Token& t : all) {
      // Done before the verb is judged, so an input file is recorded even beside a command that is
      // otherwise ignored. Targets of '>' are dropped, being written and not run.
      if (t.redirect == '<') {
        Add(t.text, LaunchKind::kRun);  // cmd reads the file's lines as commands
      } else if (t.redirect == '\0') {
        // "(start x.vbs)": grouping parentheses around a command.
        while (!t.text.empty() && t.text.front() == '(' && !t.quoted) t.text.erase(0, 1);
        if (!t.text.empty()) words.push_back(std::move(t));
      }
    }
    if (words.empty()) return;
    std::size_t i = 0;
    std::string verb = ProgramName(words[0].text);
    // "call x.bat" runs x.bat, so the verb moves on to the next word; a lone "call" stays as it
    // is.
    while ((verb == "call" || verb == "@") && i + 1 < words.size())
      verb = ProgramName(words[++i].text);
    if (!verb.empty() && verb[0] == '@') verb.erase(0, 1);
    if (verb == "start") {
      Start(statement, words, i + 1, depth);
    } else if (verb == "explorer") {
      Explorer(words, i + 1);
    } else if (IsQuiet(verb)) {
      return;
    } else if (IsLaunchingProgram(words[i].text)) {
      // `end` counts from the start of this statement, so the same statement must be cut here.
      Program(words[i].text, statement.substr(words[i].end), depth + 1);
    } else {
      // "x.exe y.txt" is recorded as running x.exe and opening y.txt, since an argument may name a
      // file too.
      Add(words[i].text, LaunchKind::kRun);
      for (std::size_t k = i + 1; k < words.size(); ++k) Add(words[k].text, LaunchKind::kOpen);
    }
  }

  // cmd's own commands that run nothing of the drive.
  static bool IsQuiet(const std::string& verb) {
    static constexpr std::string_view kQuiet[] = {
        "exit",  "echo",  "echo.", "cd",       "chdir",    "set",     "if",    "for",
        "rem",   "cls",   "title", "pushd",    "popd",     "ver",     "color", "mode",
        "pause", "goto",  "shift", "setlocal", "endlocal", "timeout", "ping",  "attrib",
        "del",   "erase", "copy",  "xcopy",    "move",     "type"};
    for (const std::string_view quiet : kQuiet) {
      if (verb == quiet) return true;
    }
    return false;
  }

  void Start(std::string_view statement, const std::vector<Token>& words, std::size_t i,
             int depth) {
    static constexpr std::string_view kWithValue[] = {"/d", "/node", "/affinity"};
    for (; i < words.size(); ++i) {
      const std::string word = Lower(words[i].text);
      if (word.empty() || word[0] != '/') break;
      for (const std::string_view valued : kWithValue) {
        if (word == valued) ++i;
      }
    }
    // A first quoted word followed by another is the window's title.
    if (i + 1 < words.size() && words[i].quoted) ++i;
    if (i >= words.size()) return;
    // IsLaunchingProgram does not list explorer, so it is tested for separately here, in
    // CmdStatement and in PsCommand.
    if (ProgramName(words[i].text) == "explorer") return Explorer(words, i + 1);
    if (IsLaunchingProgram(words[i].text)) {
      return Program(words[i].text, statement.substr(words[i].end), depth + 1);
    }
    Add(words[i].text, LaunchKind::kStart);
    for (std::size_t k = i + 1; k < words.size(); ++k) Add(words[k].text, LaunchKind::kOpen);
  }

  void ScriptHost(std::string_view arguments) {
    for (const Token& t : Tokens(arguments, Syntax::kWindows)) {
      if (!t.text.empty() && t.text[0] == '/') continue;  // //B, //E:vbscript, /nologo
      Add(t.text, LaunchKind::kRun);
      return;  // the rest are the script's own arguments
    }
  }

  void Rundll32(std::string_view arguments) {
    const std::vector<Token> tokens = Tokens(arguments, Syntax::kWindows);
    if (tokens.empty()) return;
    const std::string& first = tokens[0].text;
    // Only the library's name is kept: "x.dll,Entry" gives "x.dll". Without a comma the whole word
    // is taken.
    Add(first.substr(0, first.find(',')), LaunchKind::kRun);
  }

  void Msiexec(std::string_view arguments) {
    static constexpr std::string_view kPackage[] = {"/i", "/package",   "/a",      "/j", "/y", "/f",
                                                    "/x", "/uninstall", "/update", "/p"};
    const std::vector<Token> tokens = Tokens(arguments, Syntax::kWindows);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      std::string word = Lower(tokens[i].text);
      // msiexec accepts "-" for "/", so one list serves both spellings.
      if (!word.empty() && word[0] == '-') word[0] = '/';
      for (const std::string_view option : kPackage) {
        // The word after a package option is recorded, as in "/i x.msi". An option at the end of
        // the line has no such word and adds nothing.
        if (word == option && i + 1 < tokens.size()) Add(tokens[i + 1].text, LaunchKind::kRun);
      }
    }
  }

  void Conhost(std::string_view arguments, int depth) {
    const std::vector<Token> tokens = Tokens(arguments, Syntax::kWindows);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const std::string word = Lower(tokens[i].text);
      // These options take a value, which must be skipped or it would pass for the program.
      if (word == "--width" || word == "--height" || word == "--signal" || word == "--server") {
        ++i;
        continue;
      }
      // "--headless cmd /c x.vbs" skips the first word, and Program then reads cmd with " /c
      // x.vbs".
      if (word.rfind("--", 0) == 0 || word == "0xffffffff") continue;
      if (IsLaunchingProgram(tokens[i].text)) {
        Program(tokens[i].text, arguments.substr(tokens[i].end), depth + 1);
      } else {
        Add(tokens[i].text, LaunchKind::kRun);
      }
      return;
    }
  }

  // The parameters powershell.exe takes; the shortest prefix each may be written as is
  // accepted, as PowerShell accepts any unambiguous prefix.
  static bool IsParameter(const std::string& word, std::string_view name, std::size_t shortest) {
    // `shortest` does not count the dash. For "file" with 1, the words "-f" to "-file" fit, while
    // "-files" is too long. The caller must have checked the dash and lowered the word, as only
    // what follows the first character is compared.
    return word.size() >= shortest + 1 && word.size() <= name.size() + 1 &&
           name.substr(0, word.size() - 1) == std::string_view(word).substr(1);
  }

  void PowerShell(std::string_view arguments, int depth) {
    const std::vector<Token> tokens = Tokens(arguments, Syntax::kPowerShell);
    // Parameters whose value is a word of its own. Missing one would make its value look like the
    // start of the command.
    static constexpr std::pair<std::string_view, std::size_t> kValued[] = {
        {"executionpolicy", 2},   {"ep", 2},
        {"windowstyle", 1},       {"version", 1},
        {"inputformat", 2},       {"outputformat", 1},
        {"configurationname", 4}, {"psconsolefile", 2},
        {"workingdirectory", 2},  {"wd", 2},
        {"settingsfile", 2}};
    // For "-nop -w hidden -c start x.vbs", "-nop" matches nothing and is passed, "-w" skips
    // "hidden", and "-c" gives " start x.vbs" to PsCommand.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      std::string word = Lower(tokens[i].text);
      if (!word.empty() && word[0] == '/') word[0] = '-';
      if (word.empty() || word[0] != '-' || tokens[i].quoted) {
        // The first positional word begins the command; a single quoted one is all of it.
        if (tokens[i].quoted && i + 1 == tokens.size()) {
          PsCommand(tokens[i].text, depth);
        } else {
          // Cut from the original text after the previous word, so the command keeps its own
          // quotes for the second split.
          PsCommand(arguments.substr(i == 0 ? 0 : tokens[i - 1].end), depth);
        }
        return;
      }
      if (IsParameter(word, "file", 1)) {
        // What follows the script's name are its own arguments, so reading stops.
        if (i + 1 < tokens.size()) Add(tokens[i + 1].text, LaunchKind::kRun);
        return;
      }
      if (IsParameter(word, "command", 1)) {
        if (i + 1 >= tokens.size()) return;
        // A single quoted argument is the whole command; otherwise the rest of the line is.
        if (tokens[i + 1].quoted && i + 2 == tokens.size()) {
          PsCommand(tokens[i + 1].text, depth);
        } else {
          PsCommand(arguments.substr(tokens[i].end), depth);
        }
        return;
      }
      // "-ec" is no prefix of the full name, so it is tested by itself.
      if (IsParameter(word, "encodedcommand", 1) || word == "-ec" || word == "-enc") {
        if (i + 1 < tokens.size()) PsCommand(DecodedCommand(tokens[i + 1].text), depth);
        return;
      }
      for (const auto& [name, shortest] : kValued) {
        if (IsParameter(word, name, shortest)) {
          ++i;
          break;
        }
      }
    }
  }

  // -EncodedCommand: base64 of UTF-16LE text; what is not ASCII becomes "?".
  static std::string DecodedCommand(std::string_view base64) {
    std::string bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : base64) {
      int value = -1;
      if (c >= 'A' && c <= 'Z') value = c - 'A';
      if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
      if (c >= '0' && c <= '9') value = c - '0' + 52;
      if (c == '+') value = 62;
      if (c == '/') value = 63;
      // Padding, blanks and other characters outside the alphabet are skipped.
      if (value < 0) continue;
      // Six bits come in per character and eight go out once there are enough. "eAA=" brings 30, 0
      // and 0, giving the bytes 0x78 and 0x00, which become "x". Older bits shifted out at the top
      // have already been written.
      bits = (bits << 6) | static_cast<std::uint32_t>(value);
      count += 6;
      if (count >= 8) {
        count -= 8;
        bytes += static_cast<char>((bits >> count) & 0xFF);
      }
    }
    std::string text;
    // Two bytes make a character, low byte first; an odd byte at the end is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text += bytes[i + 1] == '\0' && static_cast<unsigned char>(bytes[i]) < 0x80 ? bytes[i] : '?';
    }
    return text;
  }

  void PsCommand(std::string_view command, int depth) {
    for (const std::string_view statement : Statements(command, Syntax::kPowerShell)) {
      const std::vector<Token> words = Tokens(statement, Syntax::kPowerShell);
      if (words.empty()) continue;
      const std::string verb = Lower(words[0].text);
      // "&" and "." run the word after them, so that word decides what is recorded.
      if ((verb == "&" || verb == ".") && words.size() > 1) {
        if (IsLaunchingProgram(words[1].text)) {
          Program(words[1].text, statement.substr(words[1].end), depth + 1);
        } else {
          Add(words[1].text, LaunchKind::kRun);
        }
        continue;
      }
      if (verb == "start-process" || verb == "start" || verb == "saps") {
        StartProcess(words, depth);
        continue;
      }
      if (verb == "invoke-item" || verb == "ii" || ProgramName(verb) == "explorer") {
        Explorer(words, 1);
        continue;
      }
      if (IsLaunchingProgram(words[0].text)) {
        Program(words[0].text, statement.substr(words[0].end), depth + 1);
        continue;
      }
      // A path in the command's place runs; cmdlets and variables are no file of the drive.
      if (verb[0] != '$' && verb[0] != '-' &&
          (verb.find('\\') != std::string::npos || verb.find('.') != std::string::npos)) {
        Add(words[0].text, LaunchKind::kRun);
      }
    }
  }

  // Takes the file and its arguments by name or by position, the first free word being the file
  // and the second the arguments. "-filepath cmd -argumentlist '/c x.vbs'" ends in Program with
  // cmd and "/c x.vbs".
  void StartProcess(const std::vector<Token>& words, int depth) {
    std::string file;
    std::string arguments;
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::string word = Lower(words[i].text);
      if (!word.empty() && word[0] == '-' && !words[i].quoted) {
        // False for the last word, so no branch reads past the end.
        const bool valued = i + 1 < words.size();
        if (IsParameter(word, "filepath", 1) && valued) {
          file = words[++i].text;
        } else if ((IsParameter(word, "argumentlist", 1) || word == "-args") && valued) {
          arguments = words[++i].text;
        } else if (valued &&
                   (IsParameter(word, "workingdirectory", 2) ||
                    IsParameter(word, "windowstyle", 2) || IsParameter(word, "verb", 1))) {
          // Skips the value, which would otherwise be taken for the file.
          ++i;
        }
        continue;
      }
      if (file.empty()) {
        file = words[i].text;
      } else if (arguments.empty()) {
        arguments = words[i].text;
      }
    }
    if (file.empty()) return;
    if (IsLaunchingProgram(file)) return Program(file, arguments, depth + 1);
    Add(file, LaunchKind::kStart);
  }
};

}  // namespace

// Reduces a path to a lower-case name to compare with: "C:\Windows\System32\CMD.EXE" in quotes
// gives "cmd". Dots and blanks at the end go before the ".exe" test, so "cmd.exe." gives "cmd"
// too.
std::string ProgramName(std::string_view path) {
  while (!path.empty() && (IsBlank(path.back()) || path.back() == '"')) path.remove_suffix(1);
  while (!path.empty() && (IsBlank(path.front()) || path.front() == '"')) path.remove_prefix(1);
  const auto slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  if (EndsWithIgnoringCase(name, ".exe")) name.remove_suffix(4);
  std::string lower = Lower(name);
  // %ComSpec% is the variable that holds the path of the command interpreter.
  if (lower == "%comspec%") lower = "cmd";
  return lower;
}

// True for programs whose arguments name what really runs, so callers read on instead of recording
// the program. A name added here also needs a branch in Reader::Program, or its launches would be
// lost.
bool IsLaunchingProgram(std::string_view path) {
  static constexpr std::string_view kPrograms[] = {
      "cmd",     "wscript",    "cscript", "rundll32", "regsvr32",
      "msiexec", "powershell", "pwsh",    "mshta",    "conhost",
  };
  const std::string name = ProgramName(path);
  for (const std::string_view program : kPrograms) {
    if (name == program) return true;
  }
  return false;
}

std::vector<Launch> LaunchesOf(std::string_view program, std::string_view arguments) {
  Reader reader;
  reader.Program(program, arguments, 0);
  // A member is not moved out on return by itself, so the move saves copying the list.
  return std::move(reader.launches);
}

}  // namespace dw::scan
