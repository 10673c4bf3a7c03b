// The Windows programs that run a file or a command line given to them: rundll32's entry
// points, regsvr32, msiexec, forfiles, pcalua, wmic, conhost, scriptrunner, schtasks, cmstp and
// the others; and explorer, which opens what it is given.
#include "scan/readers/command_line_launches.h"
#include "scan/readers/command_line_reader.h"
#include "scan/readers/name_folding.h"

#include <span>

namespace dw::scan::command_line {

namespace {

// A word that opens with a quote is taken as a value even if a slash follows the quote.
bool IsSwitch(const Word& word) {
  return !word.quoted && !word.text.empty() && (word.text[0] == '/' || word.text[0] == '-');
}

// The extensions of what Windows runs when it is opened.
bool IsProgramName(std::string_view name) {
  static constexpr std::string_view kRunnable[] = {"exe", "com", "scr", "pif", "bat", "cmd", "vbs",
                                                   "vbe", "js",  "jse", "wsf", "wsh", "hta", "ps1",
                                                   "msi", "cpl", "lnk", "url", "inf", "sct"};
  const std::string extension = Lower(Extension(name));
  for (const std::string_view runnable : kRunnable) {
    if (extension == runnable) return true;
  }
  return false;
}

// Without the mark, find gives npos and substr returns the whole text.
std::string_view Before(std::string_view text, char mark) {
  return text.substr(0, text.find(mark));
}

// Reports the library itself, then uses the entry point to decide what the next word means. For
// "shell32.dll,ShellExec_RunDLL x.exe a" it adds shell32.dll as run and reads x.exe with " a" as a
// program to start. For an entry point not listed here, only the library is reported.
void Rundll32(Reader& reader, std::string_view arguments, const Folder& folder) {
  // Lowered only for the search: the lengths agree, so the offset found is used on the original,
  // whose case matters to a script.
  const std::string lowered = Lower(arguments);
  const auto script = lowered.find("javascript:");
  if (script != std::string::npos) {
    // javascript:"\..\mshtml,RunHTMLApplication ";...: the rest is the script mshta would run.
    return ReadScriptBody(reader, arguments.substr(script + 11), false, folder);
  }
  const std::optional<Word> first = NextWindowsWord(arguments, 0);
  if (!first) return;
  std::string_view library = first->text;
  std::string entry;
  std::size_t rest = first->end;
  const auto comma = library.find(',');
  if (comma != std::string_view::npos) {
    // "x.dll,Entry" is a single word and is split at its first comma; the branch below takes
    // "x.dll ,Entry", where the entry point is a word of its own.
    entry = Lower(library.substr(comma + 1));
    library = library.substr(0, comma);
  } else if (std::optional<Word> next = NextWindowsWord(arguments, rest);
             next && next->text.starts_with(",")) {
    entry = Lower(std::string_view(next->text).substr(1));
    // Moves only when the second word was the entry point; otherwise that word stays in the tail.
    rest = next->end;
  }
  reader.Add(library, LaunchKind::kRun, folder);
  // The ANSI and wide forms of an entry point: ShellExec_RunDLLA, Control_RunDLLW.
  if (IsAny(entry, {"shellexec_rundlla", "shellexec_rundllw", "control_rundlla", "control_rundllw",
                    "launchinfsectiona", "launchinfsectionw", "openurlw"})) {
    // Only the listed names lose their last letter, so an entry point that merely ends in "a" or
    // "w" stays whole: control_rundllw becomes control_rundll.
    entry.pop_back();
  }
  const std::string_view tail = arguments.substr(rest);
  const std::optional<Word> target = NextWindowsWord(tail, 0);
  if (!target) return;
  if (IsAny(entry,
            {"shellexec_rundll", "fileprotocolhandler", "openurl", "openurla", "routethecall"})) {
    // Handed to the shell: run when it is a program, opened otherwise.
    reader.Program(reader.Keep(target->text), tail.substr(target->end), folder, LaunchKind::kStart);
  } else if (IsAny(entry, {"launchapplication", "registerocx"})) {
    // What follows a comma in the target is not part of the file name. Going through Program
    // instead of Add has the arguments read the way the launched program reads them.
    reader.Program(reader.Keep(std::string(Before(target->text, ','))), tail.substr(target->end),
                   folder, LaunchKind::kRun);
  } else if (IsAny(entry, {"launchinfsection", "launchinfsectionex", "control_rundll",
                           "control_rundllasadmin"})) {
    // "x.inf,Section" gives x.inf.
    reader.Add(Before(target->text, ','), LaunchKind::kRun, folder);
  } else if (IsAny(entry, {"installhinfsection", "setupinfobjectinstallaction"})) {
    // "DefaultInstall 128 x.inf": the file comes last.
    const std::vector<Word> words = WindowsWords(tail);
    // There is at least one word, because a target was found in this same tail.
    reader.Add(words.back().text, LaunchKind::kRun, folder);
  }
}

// Each word that is not a switch counts as a library, so several on one line are all reported.
void Regsvr32(Reader& reader, std::string_view arguments, const Folder& folder) {
  for (const Word& word : WindowsWords(arguments)) {
    if (!IsSwitch(word)) {
      reader.Add(word.text, LaunchKind::kRun, folder);
      continue;
    }
    // /i:x.sct hands the file to the library's installer (scrobj.dll runs the scriptlet).
    const std::string lowered = Lower(word.text);
    // The length check asks for at least one character after "/i:". The name is then cut from the
    // word as written, so "/I:X.sct" gives X.sct with its case kept.
    if (lowered.size() > 3 && lowered[1] == 'i' && lowered[2] == ':') {
      reader.Add(std::string_view(word.text).substr(3), LaunchKind::kRun, folder);
    }
  }
}

// Finds the switches that take a package and reports the word after each. Switches not in the
// table are passed over, and so are words that follow none.
void Msiexec(Reader& reader, std::string_view arguments, const Folder& folder) {
  static constexpr std::string_view kPackage[] = {
      "i",      "package", "a",  "j",  "ja", "jm", "y",  "z",  "f",  "x",  "uninstall",
      "update", "p",       "fa", "fo", "fe", "fd", "fc", "fp", "fm", "fs", "fu"};
  const std::vector<Word> words = WindowsWords(arguments);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!IsSwitch(words[i])) continue;
    // Switches may be glued: "/q/i".
    std::string_view rest = words[i].text;
    // Only the last of several glued switches can take the next word: "/q/i" yields "q" and then
    // "i", and it is "i" that is looked up in the table.
    std::string last;
    while (!rest.empty()) {
      // Dropping the switch mark on each pass guarantees that the loop ends.
      rest.remove_prefix(1);
      const auto next = rest.find_first_of("/-");
      last = Lower(rest.substr(0, next));
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    }
    for (const std::string_view option : kPackage) {
      if (last == option && i + 1 < words.size()) {
        // The index moves onto the package, so a package name that starts with "-" or "/" is not
        // read as a switch next.
        reader.Add(words[++i].text, LaunchKind::kRun, folder);
        break;
      }
    }
  }
}

// forfiles runs its /c command for the file /m names in the folder /p names, with 0xHH for a
// character and @file, @fname, @ext, @path, @relpath for the file.
void Forfiles(Reader& reader, std::string_view arguments, const Folder& folder) {
  // These are the values forfiles uses for switches that are not given.
  std::string path = ".";
  std::string mask = "*";
  std::string command = "cmd /c echo @file";
  const std::vector<Word> words = WindowsWords(arguments);
  // Stops one word early because each switch of interest needs a value after it. lowered is
  // computed before the index moves, so at most one of the tests below can match.
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (!IsSwitch(words[i])) continue;
    const std::string lowered = Lower(std::string_view(words[i].text).substr(1));
    if (lowered == "p") path = words[++i].text;
    if (lowered == "m") mask = words[++i].text;
    if (lowered == "c") command = words[++i].text;
  }
  // The mask stands in for the file name, since the folder's content is not looked at: "x.vbs"
  // gives the stem x and the extension vbs, while "*.vbs" gives the stem "*". A mask without a dot
  // has an empty extension.
  const std::string_view name = mask;
  const auto dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  const Folder in = ChangedFolder(folder, path);
  std::string full = in.path.empty() ? mask : in.path + "\\" + mask;
  std::string line;
  for (std::size_t i = 0; i < command.size(); ++i) {
    // Gives 0 to 15 for a hex digit in either case and -1 for anything else.
    const auto hex = [](char c) {
      c = FoldAscii(c);
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    // Needs all four characters of 0xHH; a shorter or malformed one is copied as written. 0x22
    // gives 2 * 16 + 2 = 34, a quote, which then groups words when the finished line is read.
    if (command[i] == '0' && i + 3 < command.size() && FoldAscii(command[i + 1]) == 'x' &&
        hex(command[i + 2]) >= 0 && hex(command[i + 3]) >= 0) {
      line += static_cast<char>(hex(command[i + 2]) * 16 + hex(command[i + 3]));
      // Three here and one from the loop step over the whole escape, and the decoded character is
      // not looked at again.
      i += 3;
      continue;
    }
    if (command[i] == '@') {
      const std::string_view after = std::string_view(command).substr(i + 1);
      // No field name is the beginning of another, so the order of the table does not affect which
      // one matches.
      const std::pair<std::string_view, std::string> kFields[] = {{"relpath", ".\\" + mask},
                                                                  {"fname", std::string(stem)},
                                                                  {"file", mask},
                                                                  {"path", "\\" + full},
                                                                  {"ext", std::string(extension)}};
      bool replaced = false;
      for (const auto& [field, value] : kFields) {
        if (Lower(after.substr(0, field.size())) != field) continue;
        // The value goes in with quotes around it, so a name with blanks stays one word when the
        // line is read: with /m x.vbs, "wscript @file" becomes wscript "x.vbs".
        line += '"' + value + '"';
        i += field.size();
        replaced = true;
        break;
      }
      // An "@" that starts no known field falls through and is copied like any other character.
      if (replaced) continue;
    }
    line += command[i];
  }
  // The finished line is local to this method, so it is kept before it is queued, and it is read
  // in the folder from /p so that relative names resolve there.
  reader.CommandLine(reader.Keep(std::move(line)), in, LaunchKind::kRun);
}

// Gathers the values first and launches afterwards, so the switches may come in any order. "-a cmd
// -c "/c x.vbs"" reads cmd with the arguments /c x.vbs, the quotes around them already gone.
void Pcalua(Reader& reader, std::string_view arguments, const Folder& folder) {
  const std::vector<Word> words = WindowsWords(arguments);
  std::string program;
  std::string given;
  Folder in = folder;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    const std::string lowered = Lower(words[i].text);
    if (lowered == "-a")
      program = words[++i].text;
    else if (lowered == "-c")
      given = words[++i].text;
    else if (lowered == "-d")
      in = ChangedFolder(folder, words[++i].text);
  }
  // Without -a there is no program to give the arguments to, and nothing is reported.
  if (!program.empty()) {
    reader.Program(reader.Keep(std::move(program)), reader.Keep(std::move(given)), in);
  }
}

// wmic [options] process call create "command line"
void Wmic(Reader& reader, std::string_view arguments, const Folder& folder) {
  std::size_t pos = 0;
  bool call = false;
  while (std::optional<Word> word = NextWindowsWord(arguments, pos)) {
    // Charged word by word, since the walk can stop long before the end of the arguments.
    reader.Spend(word->end - pos);
    pos = word->end;
    const std::string lowered = Lower(word->text);
    if (lowered == "call") call = true;
    // "create" counts only after "call", so the same word earlier in the options is passed over.
    if (!call || lowered != "create") continue;
    const std::string_view rest = arguments.substr(pos);
    const std::optional<Word> line = NextWindowsWord(rest, 0);
    if (!line) return;
    // When one quoted word is all that is left, it holds the full command line: "cmd /c x.vbs" is
    // read without its quotes. If more words follow, the text is passed on as written, because in
    // "a b.exe" c the quotes are what keeps the program's name together.
    if (line->quoted && !NextWindowsWord(rest, line->end)) {
      reader.CommandLine(reader.Keep(line->text), folder, LaunchKind::kRun);
    } else {
      reader.CommandLine(rest, folder, LaunchKind::kRun);
    }
    return;
  }
}

// conhost [--headless] [--width n] ... program arguments
void Conhost(Reader& reader, std::string_view arguments, const Folder& folder) {
  std::size_t pos = 0;
  while (std::optional<Word> word = NextWindowsWord(arguments, pos)) {
    reader.Spend(word->end - pos);
    pos = word->end;
    const std::string lowered = Lower(word->text);
    if (IsAny(lowered, {"--width", "--height", "--signal", "--server"})) {
      // The value is skipped along with its option; otherwise in "--width 80 cmd /c x" the 80
      // would be taken for the program.
      if (std::optional<Word> value = NextWindowsWord(arguments, pos)) pos = value->end;
      continue;
    }
    if (lowered.starts_with("-") || lowered == "0xffffffff") continue;  // its own options
    // The remaining text is passed on unsplit, quotes included, so that the program's own reader
    // can cut it by its own rules.
    reader.Program(reader.Keep(word->text), arguments.substr(pos), folder);
    return;
  }
}

// A switch whose value is a command line: schtasks /tr, scriptrunner -appvscript.
void AfterSwitch(Reader& reader, std::string_view arguments, std::string_view option, bool whole,
                 const Folder& folder) {
  // `option` must be in lower case, as it is compared with the lowered word, and only its first
  // occurrence counts. With `whole`, the single word after it is a complete command line, as in
  // /tr "cmd /c x.vbs"; without it, that word is the program and everything after it its
  // arguments, as in -appvscript x.cmd a b.
  std::size_t pos = 0;
  while (std::optional<Word> word = NextWindowsWord(arguments, pos)) {
    reader.Spend(word->end - pos);
    pos = word->end;
    if (Lower(word->text) != option) continue;
    const std::optional<Word> value = NextWindowsWord(arguments, pos);
    if (!value) return;
    if (whole) {
      reader.CommandLine(reader.Keep(value->text), folder, LaunchKind::kRun);
    } else {
      reader.Program(reader.Keep(value->text), arguments.substr(value->end), folder);
    }
    return;
  }
}

// Programs that run the first file they are given, switches aside.
void FirstFile(Reader& reader, std::string_view arguments, LaunchKind kind, const Folder& folder) {
  std::size_t pos = 0;
  while (std::optional<Word> word = NextWindowsWord(arguments, pos)) {
    reader.Spend(word->end - pos);
    pos = word->end;
    if (IsSwitch(*word)) continue;
    // Later words are not looked at, and the file is reported by name without its arguments being
    // read.
    reader.Add(word->text, kind, folder);
    return;
  }
}

// Names must have the form ProgramName gives, lower case and without ".exe", or they will not
// match. Both functions below use these two tables, so a name added here is recognized and read
// without further changes.
constexpr std::string_view kFirstFileRuns[] = {
    "cmstp",   "infdefaultinstall", "msbuild", "installutil",      "regasm",
    "regsvcs", "control",           "ieexec",  "presentationhost", "diskshadow"};
// For these, the whole argument text is read as a command line of its own.
constexpr std::string_view kCommandLines[] = {"pcwrun", "appvlp", "tttracer", "hh"};

}  // namespace

// A program with its own branch in ReadOtherProgram must also be listed in kSpecial: LaunchesOf
// asks here first and returns nothing for a name that is missing, even though the same program
// deeper in a line would still be read.
bool IsOtherLaunchingProgram(const std::string& name) {
  static constexpr std::string_view kSpecial[] = {
      "rundll32", "regsvr32", "msiexec",      "forfiles", "pcalua",
      "wmic",     "conhost",  "scriptrunner", "schtasks", "syncappvpublishingserver",
      "odbcconf", "ftp"};
  for (const auto& list : {std::span<const std::string_view>(kSpecial),
                           std::span<const std::string_view>(kFirstFileRuns),
                           std::span<const std::string_view>(kCommandLines)}) {
    for (const std::string_view program : list) {
      if (name == program) return true;
    }
  }
  return false;
}

// Returns true once the name is recognized, even if its arguments name nothing. On false,
// ReadProgram reports the program itself and its arguments, so a recognized launcher is not
// reported under its own name.
bool ReadOtherProgram(Reader& reader, const std::string& name, std::string_view arguments,
                      const Folder& folder) {
  if (name == "rundll32") {
    reader.Spend(arguments.size());
    Rundll32(reader, arguments, folder);
  } else if (name == "regsvr32") {
    reader.Spend(arguments.size());
    Regsvr32(reader, arguments, folder);
  } else if (name == "msiexec") {
    reader.Spend(arguments.size());
    Msiexec(reader, arguments, folder);
  } else if (name == "forfiles") {
    reader.Spend(arguments.size());
    Forfiles(reader, arguments, folder);
  } else if (name == "pcalua") {
    reader.Spend(arguments.size());
    Pcalua(reader, arguments, folder);
  } else if (name == "wmic") {
    Wmic(reader, arguments, folder);
  } else if (name == "conhost") {
    Conhost(reader, arguments, folder);
  } else if (name == "scriptrunner") {
    AfterSwitch(reader, arguments, "-appvscript", false, folder);
  } else if (name == "schtasks") {
    AfterSwitch(reader, arguments, "/tr", true, folder);
  } else if (name == "syncappvpublishingserver") {
    // Its argument goes into a PowerShell command after the first ";".
    const std::optional<Word> given = NextWindowsWord(arguments, 0);
    if (given) {
      // Kept because the frame only views the text, while `given` is gone at the end of this
      // block.
      const std::string_view text = reader.Keep(given->text);
      const auto semicolon = text.find(';');
      if (semicolon != std::string_view::npos) {
        reader.PowerShellText(text.substr(semicolon + 1), folder);
      }
    }
  } else if (name == "odbcconf") {
    // -f x.rsp runs the file's actions; /a {regsvr x.dll} registers (runs) the library.
    const std::vector<Word> words = WindowsWords(arguments);
    // Blanks split "{regsvr x.dll}" into "{regsvr" and "x.dll}", so the library is the word after
    // the one matched.
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string lowered = Lower(words[i].text);
      if ((lowered == "-f" || lowered == "/f") && i + 1 < words.size()) {
        reader.Add(words[i + 1].text, LaunchKind::kRun, folder);
      }
      if ((lowered == "{regsvr" || lowered == "regsvr") && i + 1 < words.size()) {
        std::string library = words[i + 1].text;
        // The closing brace sticks to the library when no blank stands before it.
        if (library.ends_with("}")) library.pop_back();
        reader.Add(library, LaunchKind::kRun, folder);
      }
    }
  } else if (name == "ftp") {
    // -s:file: the file's lines are ftp's commands, "!" among them runs a program.
    for (const Word& word : WindowsWords(arguments)) {
      const std::string lowered = Lower(word.text);
      // Something must follow "-s:", so the bare switch gives no name.
      if (lowered.size() > 3 && (lowered[0] == '-' || lowered[0] == '/') && lowered[1] == 's' &&
          lowered[2] == ':') {
        reader.Add(std::string_view(word.text).substr(3), LaunchKind::kRun, folder);
      }
    }
  } else {
    for (const std::string_view program : kFirstFileRuns) {
      if (name == program) {
        FirstFile(reader, arguments, LaunchKind::kRun, folder);
        return true;
      }
    }
    for (const std::string_view program : kCommandLines) {
      if (name == program) {
        // "hh x.chm" makes x.chm the first word of a command line. No reader knows it as a
        // program, so it is reported by name, as started and not as run.
        reader.CommandLine(arguments, folder, name == "hh" ? LaunchKind::kStart : LaunchKind::kRun);
        return true;
      }
    }
    // No reader here knows the name, and nothing has been queued or charged for it.
    return false;
  }
  return true;
}

// Reads the words from index `from` on, so a caller can pass a longer list and skip what comes
// before explorer's own arguments.
void ReadExplorer(Reader& reader, const std::vector<Word>& words, std::size_t from,
                  const Folder& folder) {
  for (std::size_t i = from; i < words.size(); ++i) {
    std::string_view word = words[i].text;
    // "/select,x", "/e,x", "/root,x": the part after the comma names the place.
    bool selected = false;
    if (!word.empty() && word[0] == '/') {
      const auto comma = word.find(',');
      // A switch without a comma, such as "/e", names no place.
      if (comma == std::string_view::npos) continue;
      // /select shows an item in its folder without running it, so "/select,C:\t\x.exe" is
      // reported as opened, while plain "C:\t\x.exe" is reported as started.
      selected = Lower(word.substr(0, comma)) == "/select";
      word.remove_prefix(comma + 1);
    }
    // explorer hands a program to the shell, which runs it; anything else is opened.
    const bool starts = !selected && IsProgramName(word);
    reader.Add(word, starts ? LaunchKind::kStart : LaunchKind::kOpen, folder);
  }
}

}  // namespace dw::scan::command_line
