// PowerShell: powershell.exe's own parameters, then its language as far as it runs files: call
// operators, Start-Process, Invoke-Expression fed by a pipeline or given a string or a file's
// content, Invoke-Item, programs and paths in a command's place, and the shell objects'
// Run/Exec/ShellExecute/Process.Start calls.
#include <cstdint>
#include <unordered_map>

#include "scan/readers/command_line_launches.h"
#include "scan/readers/command_line_reader.h"

namespace dw::scan::command_line {

namespace {

// A piece of the script. `text` has quotes and escapes removed, while `begin` and `end` are
// offsets into the source that still include them, so the raw text around a token can be cut out
// again. Separators are kPunct.
struct Token {
  enum class Kind { kWord, kString, kPunct } kind = Kind::kWord;
  std::string text;
  std::size_t begin = 0;
  std::size_t end = 0;
};

bool IsPunct(char c) {
  return c == '|' || c == ';' || c == '(' || c == ')' || c == '{' || c == '}' || c == ',';
}

// Cuts the script into tokens in one pass. Blanks and comments leave no token behind, and an
// unclosed string runs to the end of the text.
std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    Token token;
    token.begin = i;
    if (c == '\r' || c == '\n') {
      token.kind = Token::Kind::kPunct;
      // A line break ends a statement just as ";" does, so later code has one mark to look for.
      token.text = ";";
      ++i;
    } else if (c == '#') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    } else if ((c == '&' || c == '|') && i + 1 < n && text[i + 1] == c) {
      // "&&" and "||" separate commands. Were "||" left as two "|" marks, the command after it
      // would pass for part of a pipeline.
      token.kind = Token::Kind::kPunct;
      token.text = ";";
      i += 2;
    } else if (IsPunct(c)) {
      token.kind = Token::Kind::kPunct;
      token.text = std::string(1, c);
      ++i;
    } else if (c == '\'' || c == '"') {
      token.kind = Token::Kind::kString;
      ++i;
      while (i < n) {
        if (text[i] == c) {
          if (i + 1 < n && text[i + 1] == c) {  // '' and "" stand for one quote
            token.text += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        // A backtick escapes only inside double quotes. Stepping over it here adds the next
        // character unseen by the test above, so an escaped quote does not close the string.
        if (c == '"' && text[i] == '`' && i + 1 < n) ++i;
        token.text += text[i++];
      }
    } else if (c == '&' || c == '=') {
      token.text = std::string(1, c);
      ++i;
    } else {
      while (i < n && !IsBlank(text[i]) && !IsPunct(text[i])) {
        // "$a=x": the assignment's "=" ends the variable's name.
        if (text[i] == '=' && token.text.size() > 1 && token.text[0] == '$') break;
        // Outside quotes a backtick is dropped as well, so "st`art" becomes "start" and is still
        // recognised as a command.
        if (text[i] == '`' && i + 1 < n) ++i;
        token.text += text[i++];
      }
    }
    token.end = i;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// PowerShell accepts any unambiguous prefix of a parameter's name, from `shortest` letters.
bool IsParameter(std::string_view word, std::string_view name, std::size_t shortest) {
  // `word` must already be lowercase. With "windowstyle" and "workingdirectory" both at `shortest`
  // 2, "-wi" and "-wo" each match one of them and "-w" matches neither.
  if (word.size() < 2 || (word[0] != '-' && word[0] != '/')) return false;
  word.remove_prefix(1);
  return word.size() >= shortest && word.size() <= name.size() &&
         name.substr(0, word.size()) == word;
}

bool IsContentReader(const std::string& verb) {
  return IsAny(verb, {"gc", "get-content", "cat", "type", "[io.file]::readalltext",
                      "[system.io.file]::readalltext", "[io.file]::readalllines",
                      "[system.io.file]::readalllines"});
}

bool IsInvokeExpression(const std::string& verb) {
  return verb == "iex" || verb == "invoke-expression";
}

// One reading of one script text. The constructor tokenizes and resolves strings, and Read() then
// hands the launches to the reader. The text and the folder are held by reference, so both must
// outlive the object.
class Script {
 public:
  Script(Reader& reader, std::string_view text, const Folder& folder)
      : reader_(reader), text_(text), folder_(folder), tokens_(Tokenize(text)) {
    Evaluate();
  }

  void Read() {
    // A method call spans the parentheses and commas at which the loop below cuts, so calls are
    // looked for in the whole token list first.
    MethodCalls();
    // Elements: the commands between separators; a pipeline's elements are joined by "|".
    struct Element {
      std::size_t from, to;
      bool piped;
      bool iexArgument;
    };
    std::vector<Element> elements;
    std::size_t from = 0;
    bool piped = false;
    bool iexArgument = false;
    // Runs one step past the last token so that the final command is closed without a separator.
    // For "gc x.ps1 | iex" this gives {0, 2} and {3, 4}, the second marked as piped.
    for (std::size_t i = 0; i <= tokens_.size(); ++i) {
      const bool end = i == tokens_.size();
      if (!end && tokens_[i].kind != Token::Kind::kPunct) continue;
      // Two separators in a row leave nothing between them. Skipping that keeps every element at
      // one token or more, which Command() relies on when it reads the first one.
      if (i > from) elements.push_back({from, i, piped, iexArgument});
      const std::string mark = end ? ";" : tokens_[i].text;
      piped = mark == "|";
      // "iex (gc x.ps1)": the parenthesised command feeds Invoke-Expression.
      iexArgument = mark == "(" && i > from && tokens_[i - 1].kind == Token::Kind::kWord &&
                    IsInvokeExpression(Lower(tokens_[i - 1].text));
      from = i + 1;
    }
    for (std::size_t e = 0; e < elements.size(); ++e) {
      // Does a later element of this pipeline run what this one writes?
      bool feedsIex = elements[e].iexArgument;
      // The search stops at the first element not joined by "|", so an iex in a later statement
      // has no effect on this one.
      for (std::size_t k = e + 1; k < elements.size() && elements[k].piped && !feedsIex; ++k) {
        feedsIex = IsInvokeExpression(Lower(tokens_[elements[k].from].text));
      }
      Command(elements[e].from, elements[e].to, feedsIex);
    }
  }

 private:
  // The source text after `token` up to where token `to` begins, or to the end of the text when
  // `to` is past the last token. Quotes stay in place because the program's own reader splits its
  // arguments itself: for `wscript "a b.vbs"; x` the result is ` "a b.vbs"`, not the bare words.
  std::string_view RawFrom(std::size_t token, std::size_t to) const {
    const std::size_t begin = tokens_[token].end;
    const std::size_t end = to < tokens_.size() ? tokens_[to].begin : text_.size();
    return text_.substr(begin, end > begin ? end - begin : 0);
  }

  // A program that launches other files is queued with its raw arguments so that its own reader
  // can find them; for anything else the name itself is the file that runs. Names are kept because
  // the tokens die with this object, while the raw arguments are views of the script text.
  void Runs(std::size_t at, std::size_t to, LaunchKind kind) {
    const std::string& name = tokens_[at].text;
    if (IsLaunchingProgram(name)) {
      reader_.Program(reader_.Keep(name), RawFrom(at, to), folder_, kind);
    } else if (ProgramName(name) == "explorer") {
      reader_.Program(reader_.Keep(name), RawFrom(at, to), folder_, kind);
    } else {
      reader_.Add(name, kind, folder_);
    }
  }

  // Reads one element, `from` up to but not including `to`. The tests run in order and the first
  // that fits decides, so the cases that depend on `feedsIex` must come before the general ones:
  // "gc x.ps1" names a launch only when its output is executed.
  void Command(std::size_t from, std::size_t to, bool feedsIex) {
    const Token& first = tokens_[from];
    const std::string verb = Lower(first.text);
    if (first.kind == Token::Kind::kWord && (verb == "&" || verb == ".")) {
      // After a call operator the next token is a command even when quoted, so "& 'x.vbs'" runs
      // the file.
      if (from + 1 < to) Runs(from + 1, to, LaunchKind::kRun);
      return;
    }
    if (feedsIex && IsContentReader(verb)) {
      for (std::size_t i = from + 1; i < to; ++i) {
        const std::string word = Lower(tokens_[i].text);
        // Only the parameter's name is skipped: "gc -path x.ps1 | iex" passes over "-path" and
        // names x.ps1. A quoted name that begins with "-" is kept.
        if (tokens_[i].kind == Token::Kind::kWord && !word.empty() && word[0] == '-') continue;
        reader_.Add(tokens_[i].text, LaunchKind::kRun, folder_);
      }
      return;
    }
    if (feedsIex && first.kind == Token::Kind::kString) {
      // iex ('& x.ps1'): the string is the command.
      reader_.PowerShellText(reader_.Keep(first.text), folder_);
      return;
    }
    if (feedsIex && IsAny(verb, {"echo", "write-output", "write"})) {
      for (std::size_t i = from + 1; i < to; ++i) {
        // What echo writes is the script that iex runs, so the string is read as PowerShell and
        // not as a file name.
        if (tokens_[i].kind == Token::Kind::kString) {
          reader_.PowerShellText(reader_.Keep(tokens_[i].text), folder_);
        }
      }
      return;
    }
    if (IsInvokeExpression(verb)) {
      for (std::size_t i = from + 1; i < to; ++i) {
        // Strings joined with "+" or held in a variable were already resolved by Evaluate(), so
        // "$a = 'ii x.vbs'; iex $a" arrives here as a string.
        if (tokens_[i].kind == Token::Kind::kString) {
          reader_.PowerShellText(reader_.Keep(tokens_[i].text), folder_);
        }
      }
      return;
    }
    if (IsAny(verb, {"start-process", "start", "saps"})) return StartProcess(from, to);
    if (IsAny(verb, {"invoke-item", "ii"})) {
      std::vector<Word> words;
      for (std::size_t i = from + 1; i < to; ++i) words.push_back({tokens_[i].text, 0, 0, false});
      return ReadExplorer(reader_, words, 0, folder_);
    }
    // A string standing alone is a value and runs nothing. A variable that Evaluate() replaced
    // counts as one too: "$a" on its own stops here, while "& $a" was handled above. The empty
    // check also protects the verb[0] tests below.
    if (first.kind != Token::Kind::kWord || verb.empty()) return;
    if (IsLaunchingProgram(first.text) || ProgramName(first.text) == "explorer") {
      return Runs(from, to, LaunchKind::kRun);
    }
    // A path in the command's place runs; cmdlets and variables are no file of the drive.
    // ".Run" after a parenthesis is a method, not a path.
    const bool method =
        verb.size() > 1 && verb[0] == '.' && verb[1] != '.' && verb[1] != '\\' && verb[1] != '/';
    // ".\x.vbs", "..\x.vbs" and "x.vbs" pass, while "get-date" has neither a dot nor a backslash.
    // A leading "-" is an operator or parameter left over after a parenthesis, and "[" opens a
    // type name.
    if (!method && verb[0] != '$' && verb[0] != '-' && verb[0] != '[' &&
        (verb.find('\\') != std::string::npos || verb.find('.') != std::string::npos)) {
      reader_.Add(first.text, LaunchKind::kRun, folder_);
    }
  }

  // Collects the file, its arguments and its folder in whatever order they come, and queues the
  // launch only after the loop, so a -WorkingDirectory written last still applies. The first
  // positional token is the file and the second its arguments.
  void StartProcess(std::size_t from, std::size_t to) {
    std::string file;
    std::string arguments;
    Folder folder = folder_;
    for (std::size_t i = from + 1; i < to; ++i) {
      const std::string word = Lower(tokens_[i].text);
      if (tokens_[i].kind == Token::Kind::kWord && !word.empty() && word[0] == '-') {
        // A parameter that ends the element has no value to take; this keeps ++i within the
        // command.
        const bool valued = i + 1 < to;
        if (IsParameter(word, "filepath", 1) && valued) {
          file = tokens_[++i].text;
        } else if ((IsParameter(word, "argumentlist", 1) || word == "-args") && valued) {
          arguments = tokens_[++i].text;
        } else if (IsParameter(word, "workingdirectory", 2) && valued) {
          // Only the local copy moves, so the commands after this one keep the script's folder.
          folder = ChangedFolder(folder, tokens_[++i].text);
        } else if (valued &&
                   (IsParameter(word, "windowstyle", 2) || IsParameter(word, "verb", 1))) {
          // The value must be stepped over: in "start -windowstyle hidden x.vbs", "hidden" would
          // otherwise become the file and x.vbs its arguments.
          ++i;
        }
        continue;
      }
      if (file.empty()) {
        file = tokens_[i].text;
      } else if (arguments.empty()) {
        arguments = tokens_[i].text;
      }
    }
    if (file.empty()) return;
    if (IsLaunchingProgram(file) || ProgramName(file) == "explorer") {
      return reader_.Program(reader_.Keep(file), reader_.Keep(arguments), folder,
                             LaunchKind::kStart);
    }
    reader_.Add(file, LaunchKind::kStart, folder);
  }

  // (New-Object -ComObject WScript.Shell).Run("..."), .Exec, .ShellExecute("file", "args"),
  // [Diagnostics.Process]::Start("file", "args"), Win32_Process's Create("...").
  void MethodCalls() {
    // Looks for a word, "(" and a string in a row. Evaluate() has run before, so "$s.Run($a)" with
    // a known $a matches like a literal string.
    for (std::size_t i = 0; i + 2 < tokens_.size(); ++i) {
      if (tokens_[i].kind != Token::Kind::kWord || tokens_[i + 1].text != "(" ||
          tokens_[i + 2].kind != Token::Kind::kString) {
        continue;
      }
      const std::string word = Lower(tokens_[i].text);
      const std::string& first = tokens_[i + 2].text;
      // Stays empty when the call has a single string, which means no arguments.
      std::string_view second;
      if (i + 4 < tokens_.size() && tokens_[i + 3].text == "," &&
          tokens_[i + 4].kind == Token::Kind::kString) {
        second = tokens_[i + 4].text;
      }
      if (word.ends_with(".run")) {
        // Run, Exec and Create take a whole command line in one string, so its first word still
        // has to be split off; ShellExecute and Start take the program and its arguments
        // separately.
        reader_.CommandLine(reader_.Keep(first), folder_, LaunchKind::kStart);
      } else if (word.ends_with(".exec") || word.ends_with(".create")) {
        reader_.CommandLine(reader_.Keep(first), folder_, LaunchKind::kRun);
      } else if (word.ends_with(".shellexecute") || word.ends_with("::start")) {
        reader_.Program(reader_.Keep(first), reader_.Keep(std::string(second)), folder_,
                        LaunchKind::kStart);
      }
    }
  }

  // What the script's strings come to: variables set to a string ($a = 'x.vbs') stand for it
  // where they are used later, and strings joined with "+" are one string.
  void Evaluate() {
    // Keys are lowercase and include the "$", since PowerShell ignores case in variable names. The
    // map is filled while tokens are read in order, so a use sees the latest value set before it.
    std::unordered_map<std::string, std::string> values;
    std::vector<Token> evaluated;
    evaluated.reserve(tokens_.size());
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      // Tokens are moved out one at a time: those after `i` are still intact in `tokens_`, but
      // anything before it must be looked up in `evaluated`.
      Token token = std::move(tokens_[i]);
      // A name about to be assigned must stay a name. In "$a = 'x'; $a = 'y'" the second $a would
      // otherwise turn into 'x' and the new value would never be stored.
      const bool assigned = token.kind == Token::Kind::kWord && token.text.size() > 1 &&
                            token.text[0] == '$' && i + 2 < tokens_.size() &&
                            tokens_[i + 1].kind == Token::Kind::kWord && tokens_[i + 1].text == "=";
      if (token.kind == Token::Kind::kWord && token.text.size() > 1 && token.text[0] == '$' &&
          !assigned) {
        const auto known = values.find(Lower(token.text));
        if (known != values.end()) {
          // As a string the value is treated like a quoted literal, and the token keeps its own
          // place in the source.
          token.kind = Token::Kind::kString;
          token.text = known->second;
        }
      }
      if (token.kind == Token::Kind::kString && evaluated.size() >= 2 &&
          evaluated.back().kind == Token::Kind::kWord && evaluated.back().text == "+" &&
          evaluated[evaluated.size() - 2].kind == Token::Kind::kString) {
        // Removes the "+" and appends to the string before it. With 'a' + 'b' + 'c' the list holds
        // 'ab' when the second "+" comes, so longer chains fold from left to right.
        evaluated.pop_back();
        reader_.Spend(token.text.size());
        evaluated.back().text += token.text;
        // Moves the end past the joined part, so that RawFrom() starts after the whole expression.
        evaluated.back().end = token.end;
      } else {
        evaluated.push_back(std::move(token));
      }
      // "$a = 'x' + 'y';": the value is known once its statement ends.
      if (evaluated.size() >= 3 && evaluated.back().kind == Token::Kind::kString &&
          (i + 1 >= tokens_.size() || tokens_[i + 1].kind == Token::Kind::kPunct)) {
        // In the example, 'x' is followed by "+" and nothing is stored yet; after 'y' the last
        // three tokens are $a, "=" and 'xy' with ";" next, so $a becomes "xy".
        const Token& name = evaluated[evaluated.size() - 3];
        if (name.kind == Token::Kind::kWord && name.text.size() > 1 && name.text[0] == '$' &&
            evaluated[evaluated.size() - 2].text == "=") {
          values[Lower(name.text)] = evaluated.back().text;
        }
      }
    }
    tokens_ = std::move(evaluated);
  }

  Reader& reader_;
  std::string_view text_;
  const Folder& folder_;
  std::vector<Token> tokens_;
};

// -EncodedCommand: base64 of UTF-16LE text; what is not ASCII becomes "?".
std::string DecodedCommand(std::string_view base64) {
  // Collects six bits per character and takes a byte off the top once eight are waiting. "eAA="
  // has the values 30, 0 and 0, which give the bytes 0x78 and 0x00, and so the text "x".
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
    // Padding, blanks and other characters outside the alphabet are skipped rather than ending the
    // decoding.
    if (value < 0) continue;
    // Only the low `count` bits are still to be written, so older ones may fall off the top of the
    // 32 bits.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  std::string text;
  // Takes two bytes per UTF-16 unit, low byte first; an odd byte at the end is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += bytes[i + 1] == '\0' && static_cast<unsigned char>(bytes[i]) < 0x80 ? bytes[i] : '?';
  }
  return text;
}

// Parameters followed by a value, each with its shortest accepted prefix. "executionpolicy" needs
// two letters because "-e" alone belongs to -EncodedCommand.
constexpr std::pair<std::string_view, std::size_t> kValued[] = {
    {"executionpolicy", 2},  {"ep", 2},           {"windowstyle", 1},       {"version", 1},
    {"inputformat", 2},      {"outputformat", 1}, {"configurationname", 4}, {"psconsolefile", 2},
    {"workingdirectory", 2}, {"wd", 2},           {"settingsfile", 2}};

bool IsValued(std::string_view word) {
  for (const auto& [name, shortest] : kValued) {
    if (IsParameter(word, name, shortest)) return true;
  }
  return false;
}

bool IsEncoded(std::string_view word) {
  // "-ec" is an alias and no prefix of the full name, so it needs a test of its own.
  return IsParameter(word, "encodedcommand", 1) || word == "-ec" || word == "-enc";
}

}  // namespace

// Walks the parameters until one settles the question. A positional or quoted word begins a
// command, so input is not read; "-nop -w hidden" runs out without naming any command, so it is.
bool PowerShellReadsInput(std::string_view arguments) {
  const std::vector<Word> words = WindowsWords(arguments);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string word = Lower(words[i].text);
    if (word == "-") return true;
    if (word.empty() || (word[0] != '-' && word[0] != '/') || words[i].quoted) return false;
    if (IsParameter(word, "file", 1) || IsParameter(word, "command", 1) || IsEncoded(word)) {
      // After these parameters a lone "-" stands for the input; any other value, or none, does
      // not.
      return i + 1 < words.size() && words[i + 1].text == "-";
    }
    if (IsValued(word)) ++i;
  }
  return true;
}

void ReadPowerShellText(Reader& reader, std::string_view text, const Folder& folder) {
  // The work is charged before tokenizing, so once it is spent the text is skipped altogether.
  if (!reader.Spend(text.size())) return;
  Script(reader, text, folder).Read();
}

void ReadPowerShellArguments(Reader& reader, std::string_view arguments, const Folder& folder) {
  // "powershell -c powershell -c ...": a PowerShell that starts another with the rest of its
  // command is read as that one, with no second reading of the text between them.
  const auto command = [&](std::string_view text) {
    // Only an unquoted name counts, because a quoted "powershell" at the start of a command is
    // just a string.
    const std::optional<Word> first = NextWindowsWord(text, 0);
    if (first && !first->quoted) {
      const std::string name = ProgramName(first->text);
      if (name == "powershell" || name == "pwsh") {
        // Replaces the arguments that the loop below is reading. The callers then set `pos` to 0
        // and carry on, so a chain of nested PowerShells is followed in this loop without
        // recursion.
        arguments = text.substr(first->end);
        return true;
      }
    }
    reader.PowerShellText(text, folder);
    return false;
  };
  std::size_t pos = 0;
  while (std::optional<Word> word = NextWindowsWord(arguments, pos)) {
    reader.Spend(word->end - pos);
    pos = word->end;
    std::string lowered = Lower(word->text);
    if (word->quoted || lowered.empty() || (lowered[0] != '-' && lowered[0] != '/')) {
      // The first positional word begins the command; a single quoted one is all of it.
      if (word->quoted && !NextWindowsWord(arguments, pos)) {
        // The quotes around a single word belong to the command line and are dropped. With several
        // words the text is passed on from the first one as written, since its quotes may then be
        // part of the script.
        reader.PowerShellText(reader.Keep(word->text), folder);
      } else if (command(arguments.substr(word->begin))) {
        pos = 0;
        continue;
      }
      return;
    }
    if (IsParameter(lowered, "file", 1)) {
      if (std::optional<Word> file = NextWindowsWord(arguments, pos)) {
        // What follows the file are the script's own arguments, so reading ends here.
        reader.Add(file->text, LaunchKind::kRun, folder);
      }
      return;
    }
    if (IsParameter(lowered, "command", 1)) {
      // Everything after -Command belongs to the command, even words that look like parameters: in
      // "-c start x.vbs -wait" the "-wait" is for start.
      const std::optional<Word> given = NextWindowsWord(arguments, pos);
      if (!given) return;
      if (given->quoted && !NextWindowsWord(arguments, given->end)) {
        reader.PowerShellText(reader.Keep(given->text), folder);
      } else if (command(arguments.substr(given->begin))) {
        pos = 0;
        continue;
      }
      return;
    }
    if (IsEncoded(lowered)) {
      if (std::optional<Word> encoded = NextWindowsWord(arguments, pos)) {
        // The decoded text is a temporary, so it is kept before a view of it is queued.
        reader.PowerShellText(reader.Keep(DecodedCommand(encoded->text)), folder);
      }
      return;
    }
    if (IsValued(lowered)) {
      // Without this step "hidden" in "-w hidden -c ..." would be taken for the start of the
      // command. Switches without a value, such as -nop, match no test and the loop just goes on.
      if (std::optional<Word> value = NextWindowsWord(arguments, pos)) pos = value->end;
    }
  }
}

}  // namespace dw::scan::command_line
