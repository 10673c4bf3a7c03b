/*
 * Handles the command line for kept items, from recognising it to the exit status.
 * AsksAboutKeptItems tells whether the arguments belong here, ParseKeptArguments turns them into
 * one action with its options or an error text, and RunKeptCommand carries that action out on the
 * store. Results go to `out`, refusals and caught exceptions to `err` with status 2.
 */
#include "app/cli/kept_command.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "app/cli/terminal_text.h"
#include "scan/texts/date_text.h"
#include "scan/texts/size_text.h"

namespace dw::app::cli {

namespace {

constexpr int kDone = 0;
constexpr int kError = 2;

// Names come from drives: shown escaped, so they cannot steer the terminal.
std::string Shown(const std::string& text) {
  return TerminalSafe(text);
}

// Digits only: an empty text, a sign or a space fails. Nothing is converted, so a long run of
// digits cannot overflow.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool AsksAboutKeptItems(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // What follows "--" is not an option, so a root named "--kept" can still be given after it.
    if (arg == "--") return false;
    if (arg == "--kept" || arg == "--restore" || arg == "--forget" || arg == "--to") return true;
  }
  return false;
}

std::optional<KeptArguments> ParseKeptArguments(const std::vector<std::string>& args,
                                                std::string& error) {
  KeptArguments parsed;
  // Refuses a second action even when it repeats the first: "--kept --kept" is an error.
  const auto setAction = [&](KeptAction action) {
    if (parsed.action != KeptAction::kNone) {
      error = "only one of --kept, --restore and --forget can be given";
      return false;
    }
    parsed.action = action;
    return true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--restore" || arg == "--forget" || arg == "--to";
    // Checked before any branch reads args[++i], which keeps that index in range. The next
    // argument is taken as the value whatever it looks like: in "--restore --to", "--to" becomes
    // the id and fails the number check.
    if (takesValue && i + 1 >= args.size()) {
      error = arg + (arg == "--to" ? " needs a FOLDER" : " needs an ID from --kept");
      return std::nullopt;
    }
    if (arg == "--kept") {
      if (!setAction(KeptAction::kList)) return std::nullopt;
    } else if (arg == "--restore" || arg == "--forget") {
      if (!setAction(arg == "--restore" ? KeptAction::kRestore : KeptAction::kForget)) {
        return std::nullopt;
      }
      parsed.id = args[++i];
      // The computer's kept items have ids of a letter and a number: "c3".
      if (!IsNumber(parsed.id) &&
          !(parsed.id.size() > 1 && parsed.id[0] == 'c' && IsNumber(parsed.id.substr(1)))) {
        error = arg + " takes a number from --kept; " + parsed.id + " is not a number";
        return std::nullopt;
      }
    } else if (arg == "--assume-yes" || arg == "--assume-no") {
      if (parsed.mode != AnswerMode::kAsk) {
        error = "--assume-yes and --assume-no cannot be used together";
        return std::nullopt;
      }
      parsed.mode = arg == "--assume-yes" ? AnswerMode::kAssumeYes : AnswerMode::kAssumeNo;
    } else if (arg == "--to") {
      if (parsed.to) {
        error = "only one --to FOLDER can be given";
        return std::nullopt;
      }
      parsed.to = args[++i];
    } else {
      // A lone "-" is reported as a ROOT, since an option needs at least one character after the
      // dash.
      error = "--kept, --restore and --forget take no " +
              (arg.size() > 1 && arg[0] == '-' ? "option " + arg : "ROOT");
      return std::nullopt;
    }
  }
  // These checks wait until the loop is over because options may come in either order: "--to F
  // --restore 3" is as good as "--restore 3 --to F".
  if (parsed.to && parsed.action != KeptAction::kRestore) {
    error = "--to goes with --restore ID";
    return std::nullopt;
  }
  if (parsed.mode != AnswerMode::kAsk && parsed.action != KeptAction::kRestore) {
    error = "--assume-yes and --assume-no go with --restore ID among the kept-item commands";
    return std::nullopt;
  }
  if (parsed.to && parsed.to->empty()) {
    error = "--to needs a FOLDER";
    return std::nullopt;
  }
  return parsed;
}

// `args.mode` is not read here: the answer to a restore's question comes from `dialogs`, so the
// caller has to pass one that follows the mode.
int RunKeptCommand(const KeptArguments& args, keep::KeptItems& kept, platform::Clock& clock,
                   platform::Dialogs& dialogs, TerminalOutput& out, TerminalOutput& err) {
  try {
    switch (args.action) {
      case KeptAction::kList: {
        const auto items = kept.List();
        if (items.empty()) {
          out << "No items are kept.\n";
          return kDone;
        }
        out << "ID\tKEPT\tDRIVE\tPATH\tWAS\tSIZE\n";
        for (const keep::KeptItem& item : items) {
          const std::string when =
              item.keptTime > 0 ? scan::DateTimeText(clock, item.keptTime) : std::string();
          // The size is raised to at least 0 before the cast, as -1 would otherwise print as an
          // enormous unsigned number. Tabs separate the columns, and an unknown time leaves its
          // column empty.
          out << item.id << '\t' << when << '\t' << Shown(keep::KeptDriveName(item)) << '\t'
              << Shown(keep::KeptPathText(item)) << '\t' << keep::KeptKindText(item.kind) << '\t'
              << scan::SizeWithBytesText(
                     static_cast<std::uint64_t>(std::max<std::int64_t>(item.size, 0)))
              << "\n";
        }
        return kDone;
      }
      case KeptAction::kRestore: {
        // Looks the id up in the list for the texts and questions below. An id that is not listed
        // leaves this empty, and the messages then fall back to naming the id.
        const std::optional<keep::KeptItem> item = [&]() -> std::optional<keep::KeptItem> {
          for (const keep::KeptItem& listed : kept.List()) {
            if (listed.id == args.id) return listed;
          }
          return std::nullopt;
        }();
        const std::string drivePath = item ? keep::KeptEntryText(*item) : "kept item " + args.id;
        // A stick that is not plugged in is told of before anything is asked.
        const auto refused = [&](keep::RestoreOutcome outcome) {
          err << "drivewarden-scan: "
              << (item ? Shown(keep::RestoreRefusedText(*item, outcome))
                       : "Kept item " + Shown(args.id) + " cannot go back to its place.")
              << " Give a folder with --to FOLDER.\n";
          return kError;
        };
        // With --to the item goes into the given folder, so the absent drive does not matter and
        // the check is skipped.
        if (item && !args.to && kept.DriveAbsent(*item)) {
          return refused(keep::RestoreOutcome::kDriveAbsent);
        }
        // Asked before Restore is called, so any answer but Yes leaves the store untouched.
        // Declining is a normal end with status 0, not an error.
        if (const auto question = item ? keep::WormRestoreQuestion(*item) : std::nullopt) {
          if (dialogs.AskNoByDefault("Restore", Shown(*question)) != platform::Answer::kYes) {
            out << Shown(drivePath) << " was not restored; it stays kept.\n";
            return kDone;
          }
        }
        // Also reached when the id was not listed: no question is asked then, and the outcome of
        // Restore decides.
        const keep::RestoreOutcome outcome = kept.Restore(args.id, args.to);
        if (outcome != keep::RestoreOutcome::kRestored) return refused(outcome);
        out << "Restored " << Shown(drivePath)
            << (args.to ? " into " + Shown(*args.to) : std::string(" to its place")) << ".\n";
        // Read only after a successful Restore, and printed as a line of its own when there is
        // something to add.
        if (const std::string note = kept.RestoreNote(); !note.empty()) out << Shown(note) << "\n";
        return kDone;
      }
      case KeptAction::kForget:
        // Deletes without asking. If Forget throws, the message below is skipped and the handler
        // reports the error instead.
        kept.Forget(args.id);
        out << "Kept item " << Shown(args.id) << " is deleted for good.\n";
        return kDone;
      case KeptAction::kNone:
        break;
    }
  } catch (const std::exception& e) {
    // The exception's text is escaped too, as it may contain a name from a drive.
    err << "drivewarden-scan: " << Shown(e.what()) << "\n";
    return kError;
  }
  // Reached for kNone, which ParseKeptArguments gives for an empty argument list: status 2 with no
  // message.
  return kError;
}

}  // namespace dw::app::cli
