/*
 * Turns the command line's words into a CliArguments in one pass, then checks the combination once
 * all words are known. A refusal returns nullopt with the reason in `error`; on success `error` is
 * left untouched.
 */
#include "app/cli/cli_arguments.h"

namespace dw::app::cli {

std::optional<CliArguments> ParseArguments(const std::vector<std::string>& args,
                                           std::string& error) {
  CliArguments parsed;
  bool modeGiven = false;
  bool rootGiven = false;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // Only the first "--" is swallowed. Everything after it is taken as ROOT, so "-- -stick" scans
    // "-stick".
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--help") {
      parsed.help = true;
    } else if (!optionsEnded && arg == "--details") {
      parsed.details = true;
    } else if (!optionsEnded && arg == "--each") {
      parsed.each = true;
    } else if (!optionsEnded && arg == "--json") {
      parsed.json = true;
    } else if (!optionsEnded && arg == "--watch") {
      parsed.watch = true;
    } else if (!optionsEnded && arg == "--journal") {
      parsed.journal = true;
    } else if (!optionsEnded && (arg == "--assume-yes" || arg == "--assume-no")) {
      const AnswerMode mode =
          arg == "--assume-yes" ? AnswerMode::kAssumeYes : AnswerMode::kAssumeNo;
      // Repeating the same answer option is accepted; only the opposite one is refused.
      if (modeGiven && mode != parsed.mode) {
        error = "--assume-yes and --assume-no cannot be used together";
        return std::nullopt;
      }
      parsed.mode = mode;
      // A lone "-" fails the size test and is taken as ROOT.
      modeGiven = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
      return std::nullopt;
    } else if (rootGiven) {
      error = "only one ROOT can be scanned at a time";
      return std::nullopt;
    } else {
      parsed.root = arg;
      // Set for an empty argument too, so a second ROOT after "" is still refused.
      rootGiven = true;
    }
  }
  // Help needs no ROOT, but an error found in the loop has already returned, even with --help
  // given.
  if (parsed.help) return parsed;
  if (parsed.watch) {
    if (rootGiven) {
      error = "--watch scans the drives as they arrive and takes no ROOT";
      return std::nullopt;
    }
    return parsed;
  }
  if (!rootGiven || parsed.root.empty()) {
    error = "no ROOT given";
    return std::nullopt;
  }
  return parsed;
}

}  // namespace dw::app::cli
