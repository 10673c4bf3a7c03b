/*
 * Pulls the start commands out of an autorun file's text and cuts a command's value into the parts
 * of a path on the drive. The parser goes over the lines once and carries a single piece of state,
 * whether the latest section header was an autorun one, so a key counts only below such a header.
 * Values are split by a separate step that shares nothing with the parser. The work is done on
 * views into the caller's text, and only what is returned gets copied.
 */
#include "scan/readers/autorun_inf.h"

namespace dw::scan {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

char Fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

bool StartsWith(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && Equal(text.substr(0, head.size()), head);
}

// [autorun], [AutoRun.Amd64] and the like: the sections Windows reads.
bool AutorunSection(std::string_view name) {
  name = Trim(name);
  // The dot belongs to the head, so "autorun.amd64" passes and "autorunner" does not.
  return Equal(name, "autorun") || StartsWith(name, "autorun.");
}

bool CommandKey(std::string_view key) {
  if (Equal(key, "open") || Equal(key, "shellexecute")) return true;
  // shell\<verb>\command, the verb being any non-empty text without a backslash.
  constexpr std::string_view kShell = "shell\\";
  constexpr std::string_view kCommand = "\\command";
  // More than 6 + 8 characters are needed: in "shell\command", 13 long, head and tail would share
  // the one backslash, and 14 leave an empty verb.
  if (!StartsWith(key, kShell) || key.size() <= kShell.size() + kCommand.size()) return false;
  if (!Equal(key.substr(key.size() - kCommand.size()), kCommand)) return false;
  const std::string_view verb =
      key.substr(kShell.size(), key.size() - kShell.size() - kCommand.size());
  return verb.find('\\') == std::string_view::npos;
}

}  // namespace

std::vector<AutorunCommand> ParseAutorunCommands(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<AutorunCommand> commands;
  bool inAutorun = false;
  while (!text.empty()) {
    const auto end = text.find_first_of("\r\n");
    const std::string_view line = Trim(text.substr(0, end));
    // Of a CR LF only the CR goes here; the LF then ends an empty line, which is skipped.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      // A header without "]" closes the section before it as well, so keys below it are not read.
      inAutorun = close != std::string_view::npos && AutorunSection(line.substr(1, close - 1));
      continue;
    }
    const auto equals = line.find('=');
    if (!inAutorun || equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    if (!CommandKey(key)) continue;
    commands.push_back({std::string(key), std::string(Trim(line.substr(equals + 1)))});
  }
  return commands;
}

std::vector<std::string> ProgramOnDrive(std::string_view value) {
  value = Trim(value);
  std::string_view program;
  if (!value.empty() && value.front() == '"') {
    const auto close = value.find('"', 1);
    // Without a closing quote the whole rest is the program.
    program = value.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
  } else {
    program = value.substr(0, value.find_first_of(kBlanks));
  }
  // A drive letter or a network share names a place off this drive.
  if (program.find(':') != std::string_view::npos || StartsWith(program, "\\\\")) return {};
  std::vector<std::string> parts;
  while (!program.empty()) {
    const auto slash = program.find_first_of("\\/");
    const std::string_view part = program.substr(0, slash);
    program.remove_prefix(slash == std::string_view::npos ? program.size() : slash + 1);
    if (part.empty() || part == ".") continue;
    // One ".." gives up the whole path, with the parts already collected.
    if (part == "..") return {};
    parts.emplace_back(part);
  }
  return parts;
}

}  // namespace dw::scan
