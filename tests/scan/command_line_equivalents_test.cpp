// Random command lines that all run the same file, each a different composition of the ways
// programs are told to run one (quoting, carets, variables, nesting, titles, switches, chains,
// the programs that run a file given to them), and the same files handed over to be opened.
// Each run reads the lines of one seed: a fixed one, so that every run of the suite reads the
// same lines, unless DW_COMMAND_LINE_SEED=n replays another or =random draws a new one; a
// failure prints its seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "scan/readers/command_line_launches.h"
#include "scan/readers/name_folding.h"

namespace dw::scan {
namespace {

// A way to run or open a file written as cmd reads it: {F} is the file as spelled, {D} and {N}
// its folder and name when it has a folder. Where {F} follows start, a quoted {F} would be the
// window's title, so those forms take no quotes.
struct Form {
  const char* text;
  bool quotes;  // {F} may be written in double quotes
  bool carets;  // {F} may carry carets (it is read by cmd outside quotes)
  // {F} may be a variable set before a cmd that reads it; not where the cmd that sets it
  // opens the file itself ("<" is done by the cmd that reads the line).
  bool variable = true;
};

const Form kRunning[] = {
    {"start {F}", false, true},
    {"start \"\" {F}", true, true},
    {"start \"Title\" /min {F}", true, true},
    {"start /b /wait {F} arg", false, true},
    {"{F}", true, true},
    {"call {F}", true, true},
    {"wscript //B //E:vbscript {F}", true, true},
    {"cscript.exe /nologo {F} x y", true, true},
    {"type {F}|cmd", true, true},
    {"cmd <{F}", true, true, false},
    {"if exist {F} start {F}", false, true},
    {"rundll32 shell32.dll,ShellExec_RunDLL {F}", true, true},
    {"rundll32.exe url.dll,FileProtocolHandler {F}", true, true},
    {"rundll32 zipfldr.dll,RouteTheCall {F}", true, true},
    {"regsvr32 /s /n /i:{F} scrobj.dll", true, true},
    {"msiexec /q/i {F}", true, true},
    {"forfiles /p . /m {F} /c \"cmd /c start 0x220x22 @file\"", true, true},
    {"pcalua -a {F}", true, true},
    {"wmic process call create \"wscript {F}\"", false, false},
    {"conhost --headless wscript {F}", true, true},
    {"explorer /root,{F}", false, true},
    {"powershell -nop -c \"gc {F}|iex\"", false, false},
    {"powershell -c \"& '{F}'\"", false, false},
    {"powershell -File {F}", true, true},
    {"mshta vbscript:Execute(\"CreateObject(\"\"WScript.Shell\"\").Run \"\"wscript //B "
     "{F}\"\",0:close\")",
     false, false},
    {"mshta \"javascript:new ActiveXObject('WScript.Shell').Run('{F}',0);close()\"", false, false},
    {"cd {D}&start {N}&cd ..", false, true},
    {"pushd {D}&wscript {N}&popd", false, true},
    {"start /d {D} {N}", false, true},
};

// Handed over to be opened, or as data: never run.
const Form kOpened[] = {
    {"start {F}", false, true},
    {"start \"\" {F} arg", true, true},
    {"notepad {F}", true, true},
    {"start helper.vbe <{F}", true, true, false},
    {"explorer {F}", true, true},
    {"rundll32 shell32.dll,ShellExec_RunDLL {F}", true, true},
    {"powershell -c \"Start-Process '{F}'\"", false, false},
    {"if exist {F} start {F}", false, true},
};

class Composer {
 public:
  explicit Composer(unsigned seed) : random_(seed) {}

  std::string file;  // the file the line names, as found on the drive

  // A command line: its program and arguments.
  std::pair<std::string, std::string> Line(const Form& form, bool opened) {
    file = Name(opened, form);
    const bool inFolder = std::string_view(form.text).find("{D}") != std::string_view::npos;
    std::string spelled = Spell(form, inFolder);
    std::string command = Fill(form.text, spelled);
    const int wraps = Pick(4);
    for (int i = 0; i < wraps; ++i) command = Wrap(command);
    // The shortcut's program: cmd in one of its spellings and switches, or the form's own.
    switch (Pick(5)) {
      case 0:
        return {"cmd.exe", "/c " + command};
      case 1:
        return {"%ComSpec%", "/q /c \"" + command + "\""};
      case 2:
        return {R"(C:\WINDOWS\System32\CMD.exe)", "/d/c " + command};
      case 3:
        return {"conhost.exe", "--headless cmd /k " + command};
      default: {
        const auto blank = command.find(' ');
        const std::string first = command.substr(0, blank);
        // Run as the shortcut's own program, with no cmd to read carets, chains or variables.
        if (blank != std::string::npos && IsLaunchingProgram(first) && setup_.empty() &&
            wraps == 0 && command.find_first_of("^<|&") == std::string::npos) {
          return {first, command.substr(blank + 1)};
        }
        return {"cmd", "/c " + command};
      }
    }
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string Name(bool opened, const Form& form) {
    static const char* const kRunnable[] = {".vbs", ".VBE", ".js",  ".exe", ".bat", ".cmd",
                                            ".msi", ".sct", ".ps1", ".hta", ".Vbs"};
    static const char* const kDocuments[] = {".docx", ".pdf", ".txt", ".JPG"};
    static const char* const kStems[] = {"WinSvc", "x", "Lib Sys", "ä Ω", "rt.lo", "sys_32"};
    std::string stem = kStems[Pick(6)];
    if (!form.quotes && stem.find(' ') != std::string::npos) stem = "LibSys";
    std::string name = stem + (opened ? kDocuments[Pick(4)] : kRunnable[Pick(11)]);
    folder_.clear();
    if (std::string_view(form.text).find("{D}") != std::string_view::npos) {
      folder_ = Pick(2) ? "WinCache" : "Sys Data";
      if (!form.carets) folder_ = "WinCache";
      return folder_ + "\\" + name;
    }
    return name;
  }

  // The file as the line writes it: plainly, quoted, with carets, or through a variable.
  std::string Spell(const Form& form, bool inFolder) {
    setup_.clear();
    std::string name = inFolder ? file.substr(folder_.size() + 1) : file;
    const bool blank =
        name.find(' ') != std::string::npos || folder_.find(' ') != std::string::npos;
    switch (Pick(4)) {
      case 1:
        if (form.carets && !blank) {
          std::string careted;
          for (const char c : name) {
            if (c == '.' || Pick(3) == 0) careted += '^';
            careted += c;
          }
          return careted;
        }
        break;
      case 2:
        if (form.quotes) return "\"" + name + "\"";
        break;
      case 3:
        if (!inFolder && !blank && form.variable) {
          // Set in this cmd, read by the cmd it starts: expanded when that one reads its line.
          setup_ = "set v" + std::to_string(++variables_) + "=" + name;
          return "%v" + std::to_string(variables_) + "%";
        }
        break;
      default:
        break;
    }
    return blank && form.quotes ? "\"" + name + "\"" : name;
  }

  std::string Fill(std::string_view text, const std::string& spelled) {
    std::string out;
    std::string folder = folder_.find(' ') != std::string::npos ? "\"" + folder_ + "\"" : folder_;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.substr(i, 3) == "{F}") {
        out += spelled;
      } else if (text.substr(i, 3) == "{N}") {
        out += spelled;
      } else if (text.substr(i, 3) == "{D}") {
        out += folder;
      } else {
        out += text[i];
        continue;
      }
      i += 2;
    }
    if (!setup_.empty()) out = setup_ + "&cmd /c " + out;
    return out;
  }

  // In parentheses cmd ends the group at the first ")", wherever it stands.
  static std::string Grouped(const std::string& command) {
    if (command.find(')') != std::string::npos) return "echo off & " + command;
    return "(" + command + ")";
  }

  std::string Wrap(const std::string& command) {
    const bool special = command.find_first_of("&|<") != std::string::npos;
    switch (Pick(9)) {
      case 0:
        return "echo off & " + command;
      case 1:
        return command + " & exit";
      case 2:
        return "cd . && " + command + " || exit /b";
      case 3:
        if (command.find(')') != std::string::npos) return command + " & exit";
        return "if exist autorun.inf (" + command + ") else (" + command + ")";
      case 4:
        return Grouped(command);
      case 5:
        // Unquoted, cmd would split the line at its own "&" and run the rest itself.
        if (special) {
          if (command.find('"') != std::string::npos) return Grouped(command);
          return "cmd.exe /c \"" + command + "\"";
        }
        return "cmd /c " + command;
      case 6:
        // Quotes inside would pair with these and leave the line's "&" to the outer cmd.
        if (command.find('"') != std::string::npos) return Grouped(command);
        return "cmd.exe /c \"" + command + "\"";
      case 7: {
        // Carets inside the first word, which cmd reads outside quotes.
        const auto blank = command.find(' ');
        if (blank == std::string::npos || command[0] == '"' || command[0] == '(' ||
            command.substr(0, blank).find('^') != std::string::npos) {
          return command;  // carets twice in one word would escape each other
        }
        std::string careted;
        for (std::size_t i = 0; i < command.size(); ++i) {
          if (i > 0 && i < blank && command[i] != '%' && command[i - 1] != '%') careted += '^';
          careted += command[i];
        }
        return careted;
      }
      default:
        return "for %i in (1) do " + command;
    }
  }

  std::mt19937 random_;
  std::string folder_;
  std::string setup_;
  int variables_ = 0;
};

unsigned Seed() {
  const char* given = std::getenv("DW_COMMAND_LINE_SEED");
  if (given == nullptr) return 20270104;
  if (std::string_view(given) == "random") return std::random_device{}();
  return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
}

std::string Shown(const std::vector<Launch>& launches) {
  std::string out;
  for (const Launch& launch : launches) {
    out += launch.kind == LaunchKind::kRun     ? " run:"
           : launch.kind == LaunchKind::kStart ? " start:"
                                               : " open:";
    out += launch.name;
  }
  return out;
}

TEST(CommandLineEquivalents, EveryCompositionRunsTheSameFile) {
  const unsigned seed = Seed();
  Composer composer(seed);
  int failures = 0;
  for (int line = 0; line < 3000 && failures < 5; ++line) {
    const Form& form = kRunning[line % std::size(kRunning)];
    const auto [program, arguments] = composer.Line(form, false);
    const std::vector<Launch> launches = LaunchesOf(program, arguments);
    bool runs = false;
    for (const Launch& launch : launches) {
      runs = runs ||
             (launch.kind != LaunchKind::kOpen && SameNameIgnoringCase(launch.name, composer.file));
    }
    if (!runs) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " (DW_COMMAND_LINE_SEED): " << program << " " << arguments
                    << "\n  should run " << composer.file << ", read as" << Shown(launches);
    }
  }
}

TEST(CommandLineEquivalents, EveryCompositionOpensTheSameDocument) {
  const unsigned seed = Seed();
  Composer composer(seed);
  int failures = 0;
  for (int line = 0; line < 3000 && failures < 5; ++line) {
    const Form& form = kOpened[line % std::size(kOpened)];
    const auto [program, arguments] = composer.Line(form, true);
    const std::vector<Launch> launches = LaunchesOf(program, arguments);
    bool named = false;
    bool run = false;
    for (const Launch& launch : launches) {
      if (!SameNameIgnoringCase(launch.name, composer.file)) continue;
      named = true;
      run = run || launch.kind == LaunchKind::kRun;
    }
    if (!named || run) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " (DW_COMMAND_LINE_SEED): " << program << " " << arguments
                    << "\n  should open " << composer.file << ", read as" << Shown(launches);
    }
  }
}

}  // namespace
}  // namespace dw::scan
