#include "app/cli/kept_command.h"

#include <exception>

#include "app/cli/terminal_text.h"
#include "keep/kept_time_text.h"

namespace dw::app::cli {

namespace {

constexpr int kDone = 0;
constexpr int kError = 2;

// Names come from drives: shown escaped, so they cannot steer the terminal.
std::string Shown(const std::string& text) {
  return TerminalSafe(text);
}

}  // namespace

bool AsksAboutKeptItems(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--kept" || arg == "--restore" || arg == "--forget" || arg == "--to") return true;
  }
  return false;
}

std::optional<KeptArguments> ParseKeptArguments(const std::vector<std::string>& args,
                                                std::string& error) {
  KeptArguments parsed;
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
    } else if (arg == "--to") {
      if (parsed.to) {
        error = "only one --to FOLDER can be given";
        return std::nullopt;
      }
      parsed.to = args[++i];
    } else {
      error = "--kept, --restore and --forget take no " +
              (arg.size() > 1 && arg[0] == '-' ? "option " + arg : "ROOT");
      return std::nullopt;
    }
  }
  if (parsed.to && parsed.action != KeptAction::kRestore) {
    error = "--to goes with --restore ID";
    return std::nullopt;
  }
  if (parsed.to && parsed.to->empty()) {
    error = "--to needs a FOLDER";
    return std::nullopt;
  }
  return parsed;
}

int RunKeptCommand(const KeptArguments& args, keep::KeptItems& kept, TerminalOutput& out,
                   TerminalOutput& err) {
  try {
    switch (args.action) {
      case KeptAction::kList: {
        const auto items = kept.List();
        if (items.empty()) {
          out << "No items are kept.\n";
          return kDone;
        }
        out << "ID\tKEPT\tDRIVE\tPATH\tSIZE\n";
        for (const keep::KeptItem& item : items) {
          out << item.id << '\t' << keep::KeptTimeText(item.keptTime) << '\t' << Shown(item.drive)
              << '\t' << Shown(keep::KeptPathText(item)) << '\t' << item.size << " bytes\n";
        }
        return kDone;
      }
      case KeptAction::kRestore: {
        const std::string drivePath = [&] {
          for (const keep::KeptItem& item : kept.List()) {
            if (item.id == args.id) return item.drivePath;
          }
          return "kept item " + args.id;
        }();
        if (kept.Restore(args.id, args.to) == keep::RestoreOutcome::kNeedsFolder) {
          err << "drivewarden-scan: " << Shown(drivePath)
              << " cannot go back to its place: its drive is not present or the name is taken "
                 "there. Give a folder with --to FOLDER.\n";
          return kError;
        }
        out << "Restored " << Shown(drivePath)
            << (args.to ? " into " + Shown(*args.to) : std::string(" to its place")) << ".\n";
        return kDone;
      }
      case KeptAction::kForget:
        kept.Forget(args.id);
        out << "Kept item " << Shown(args.id) << " is deleted for good.\n";
        return kDone;
      case KeptAction::kNone:
        break;
    }
  } catch (const std::exception& e) {
    err << "drivewarden-scan: " << Shown(e.what()) << "\n";
    return kError;
  }
  return kError;
}

}  // namespace dw::app::cli
