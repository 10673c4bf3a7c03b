#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cli/cli_arguments.h"
#include "app/cli/terminal_text_io.h"
#include "keep/kept_items.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace dw::app::cli {

// What the terminal scanner does with the store of kept items.
enum class KeptAction { kNone, kList, kRestore, kForget };

struct KeptArguments {
  KeptAction action = KeptAction::kNone;
  std::string id;
  std::optional<std::string> to;       // --to FOLDER of a restore
  AnswerMode mode = AnswerMode::kAsk;  // how a restore's question is answered
};

// True when the command line asks about kept items (--kept, --restore, --forget, --to).
bool AsksAboutKeptItems(const std::vector<std::string>& args);
// The kept-items command line, or empty with `error` set when it is not valid.
std::optional<KeptArguments> ParseKeptArguments(const std::vector<std::string>& args,
                                                std::string& error);

// Lists, restores or forgets; plain messages, exit status 0 done or 2 error.
// Times show in the user's local time as `clock` gives them. Restoring a worm's own part asks
// `dialogs` first; No leaves it kept.
int RunKeptCommand(const KeptArguments& args, keep::KeptItems& kept, platform::Clock& clock,
                   platform::Dialogs& dialogs, TerminalOutput& out, TerminalOutput& err);

}  // namespace dw::app::cli
