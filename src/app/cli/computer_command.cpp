/*
 * Carries out --computer from its arguments to its exit status. RunComputerCommand parses, checks
 * the computer, turns the findings into a review, lets the person choose, and hands the chosen
 * ones to CleanComputer, whose callback reports each step and keeps the counts. With --json the
 * objects go to `out` and all text for people to `err`. The review and the choice point at
 * findings held in the check's result, so that result has to stay alive and unchanged until
 * cleaning ends.
 */
#include "app/cli/computer_command.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/cli/cli_arguments.h"
#include "app/cli/exit_status.h"
#include "app/cli/json_report.h"
#include "app/cli/json_text.h"
#include "app/cli/terminal_dialogs.h"
#include "app/cli/terminal_review.h"
#include "app/cli/terminal_text.h"
#include "computer/computer_check.h"
#include "computer/computer_picture.h"
#include "computer/removed_payloads.h"
#include "platform/platform_error.h"

namespace dw::app::cli {

namespace {

using json = nlohmann::ordered_json;
using computer::ComputerFinding;
using computer::FindingKind;

// Has no final newline because the line that prints it adds the program's name in front and the
// newline behind.
constexpr const char* kNotHere =
    "--computer checks a Windows computer for the worm that runs on it; the Linux programs "
    "have none to check, as Windows worms do not run here (which makes this a safe place to "
    "clean sticks)";

// Smaller than CliArguments on purpose: --computer has no ROOT, and options such as --each are
// refused, not silently ignored.
struct ComputerArguments {
  AnswerMode mode = AnswerMode::kAsk;
  bool details = false;
  bool json = false;
};

// Accepts the options in any order and repeated. Anything else, a ROOT or --help included, ends
// the parse with `error` set, so an empty result comes with a reason.
std::optional<ComputerArguments> Parse(const std::vector<std::string>& args, std::string& error) {
  ComputerArguments parsed;
  // Needed because `mode` starts as kAsk, which differs from both fixed answers: without this flag
  // the first --assume-yes would already look like a contradiction.
  bool modeGiven = false;
  for (const std::string& arg : args) {
    if (arg == "--computer") continue;
    if (arg == "--details") {
      parsed.details = true;
    } else if (arg == "--json") {
      parsed.json = true;
    } else if (arg == "--assume-yes" || arg == "--assume-no") {
      const AnswerMode mode =
          arg == "--assume-yes" ? AnswerMode::kAssumeYes : AnswerMode::kAssumeNo;
      // --assume-yes twice passes, as the modes are equal; --assume-yes then --assume-no stops
      // here.
      if (modeGiven && mode != parsed.mode) {
        error = "--assume-yes and --assume-no cannot be used together";
        return std::nullopt;
      }
      parsed.mode = mode;
      modeGiven = true;
    } else {
      // The argument is quoted as typed; the caller passes the whole message through TerminalSafe
      // before printing it.
      error = "--computer takes only --assume-yes, --assume-no, --details and --json, not " + arg;
      return std::nullopt;
    }
  }
  return parsed;
}

// These strings are part of the JSON output, so changing one changes what its readers match on.
// The switch has no default, which lets a compiler warn when a new kind is not handled.
const char* RuleName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kEntry:
      return "computer-startup-entry";
    case FindingKind::kProgram:
      return "computer-program";
    case FindingKind::kFile:
      return "computer-file";
  }
  return "computer-file";
}

// Names the action on offer, not the one done: a start-up entry is offered as "delete" here but
// reported by DoneVerb as "removed".
const char* Offers(FindingKind kind) {
  return kind == FindingKind::kProgram ? "end" : "delete";
}

// Used both in the sentence for people and as the JSON "action", so rewording one rewords the
// other.
const char* DoneVerb(FindingKind kind) {
  switch (kind) {
    case FindingKind::kEntry:
      return "removed";
    case FindingKind::kProgram:
      return "ended";
    case FindingKind::kFile:
      return "deleted";
  }
  return "deleted";
}

// An indent of -1 keeps the object on one line, and newlines inside strings are escaped, so one
// line is one object. The `replace` handler puts U+FFFD for invalid UTF-8, where the default would
// throw. The flush lets a reader get each object at once.
void WriteLine(TerminalOutput& out, const json& object) {
  out << object.dump(-1, ' ', false, json::error_handler_t::replace) << "\n" << flush;
}

// The ordered json type keeps insertion order, so these three keys lead each line.
json Object(const char* type) {
  return json{{"version", kJsonReportVersion}, {"type", type}, {"where", "computer"}};
}

json FindingJson(const ComputerFinding& finding) {
  json object = Object("finding");
  object["rule"] = RuleName(finding.kind);
  object["kind"] = Offers(finding.kind);
  // Only a file finding has its own path here; for entries and programs "path" and "shown" carry
  // the same text.
  PutText(object, "path", finding.kind == FindingKind::kFile ? finding.file : finding.shown);
  PutText(object, "shown", finding.shown);
  json evidence = json::object();
  PutText(evidence, "why", finding.why);
  std::vector<std::string> lines;
  // "a\nb\n" gives "a" and "b": after the second newline `start` is 4, the size, and the loop ends
  // without an empty last line. Empty details give no lines.
  for (std::size_t start = 0; start < finding.details.size();) {
    const auto end = finding.details.find('\n', start);
    // Without a further newline `end` is npos and the count is huge, which substr cuts to the rest
    // of the text.
    lines.push_back(finding.details.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  PutTexts(evidence, "details", lines);
  object["evidence"] = evidence;
  object["administrator_only"] = finding.adminOnly;
  return object;
}

// "kept_id" and "reason" are left out when empty, so a reader has to test for them.
json ActionJson(const ComputerFinding& finding, const char* action, const std::string& keptId,
                const std::string& reason) {
  json object = Object("action");
  object["action"] = action;
  PutText(object, "path", finding.kind == FindingKind::kFile ? finding.file : finding.shown);
  PutText(object, "shown", finding.shown);
  if (!keptId.empty()) object["kept_id"] = keptId;
  if (!reason.empty()) PutText(object, "reason", reason);
  return object;
}

std::string Question(const ComputerFinding& finding) {
  switch (finding.kind) {
    case FindingKind::kEntry:
      return "Remove the start-up entry " + finding.shown + "?";
    case FindingKind::kProgram:
      return "End the worm's program " + finding.shown + "?";
    case FindingKind::kFile:
      return "Delete the worm's file " + finding.shown + "?";
  }
  return {};
}

// A note of lines ending in "\n", each line made safe for the terminal.
std::string NoteLines(std::string note) {
  // Takes off one final newline so that the one added below does not leave a blank line.
  if (!note.empty() && note.back() == '\n') note.pop_back();
  return TerminalLines(note) + "\n";
}

}  // namespace

// Stops at "--", so in "-- --computer" the second word is an operand and not this command.
bool AsksAboutComputer(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--computer") return true;
  }
  return false;
}

// `parts` may be null, and is not owned. Argument errors are reported before that is looked at, so
// misuse reads the same on each system.
int RunComputerCommand(const std::vector<std::string>& args, TerminalInput& in, TerminalOutput& out,
                       TerminalOutput& err, bool echoAnswers, ComputerParts* parts) {
  std::string error;
  const std::optional<ComputerArguments> parsed = Parse(args, error);
  if (!parsed) {
    err << "drivewarden-scan: " << TerminalSafe(error) << "\n" << kTryHelp;
    return kExitCannotRun;
  }
  if (parts == nullptr) {
    err << "drivewarden-scan: " << kNotHere << "\n";
    return kExitCannotRun;
  }
  TerminalOutput& people = parsed->json ? err : out;
  computer::CheckResult check;
  try {
    check = computer::CheckThisComputer(
        parts->system, computer::RemovedPayloadHashes(parts->files, parts->storeFolder));
  } catch (const platform::PlatformError& e) {
    err << "drivewarden-scan: the computer cannot be checked: " << TerminalSafe(e.what()) << "\n";
    return kExitCannotRun;
  }

  const std::vector<ComputerFinding>& findings = check.findings;
  if (parsed->json) {
    // Written before any question, so a reader has the findings even if the run is ended at the
    // prompt.
    for (const ComputerFinding& finding : findings) WriteLine(out, FindingJson(finding));
  }
  // Of 5 findings with 1 for administrators, 4 offered, 3 chosen and 1 of those failing, the
  // counts end as removed 2, failed 1, left 2.
  int removed = 0, failed = 0, left = 0;
  if (findings.empty()) {
    people << computer::kNothingFound << "\n" << flush;
  } else {
    const computer::ComputerReview review = computer::PlanComputerReview(findings);
    const std::string note = computer::AdminOnlyNote(review.adminOnly);
    // These are not offered, yet count as left, so a single one makes the status kExitThreatsLeft
    // even when all the others are removed.
    for (const ComputerFinding* finding : review.adminOnly) {
      ++left;
      if (parsed->json) {
        WriteLine(out, ActionJson(*finding, "left", "", "only an administrator may change it"));
      }
    }
    std::vector<const ComputerFinding*> chosen;
    // With only administrator findings there is nothing to ask, and `chosen` stays empty.
    if (!review.request.groups.empty()) {
      TerminalDialogs dialogs(in, people, err, parsed->mode, echoAnswers, parsed->details);
      TerminalReview terminal(dialogs, people, parsed->details);
      // Any answer other than the two handled below leaves `chosen` empty, so everything offered
      // counts as left.
      const platform::ReviewAnswer answer = terminal.Show(review.request);
      if (answer.choice == platform::ReviewChoice::kClean) {
        chosen = computer::Ticked(review, answer.ticked);
      } else if (answer.choice == platform::ReviewChoice::kOneByOne) {
        // Mirrors the review's groups and rows by position, so a No must be stored as false too;
        // skipping it would shift the later answers onto the wrong findings.
        std::vector<std::vector<bool>> ticked;
        for (const auto& group : review.rows) {
          ticked.emplace_back();
          for (const ComputerFinding* finding : group) {
            ticked.back().push_back(dialogs.Ask(computer::kCheckTitle, Question(*finding),
                                                finding->details) == platform::Answer::kYes);
          }
        }
        chosen = computer::Ticked(review, ticked);
      }
      std::size_t offered = 0;
      for (const auto& group : review.rows) offered += group.size();
      // Relies on `chosen` being drawn from these rows; a larger count would wrap around, as both
      // are unsigned.
      left += static_cast<int>(offered - chosen.size());
      if (parsed->json) {
        for (const auto& group : review.rows) {
          for (const ComputerFinding* finding : group) {
            // Compares addresses, not contents, so two findings that read alike stay distinct.
            if (std::find(chosen.begin(), chosen.end(), finding) == chosen.end()) {
              WriteLine(out, ActionJson(*finding, "left", "", "answered No"));
            }
          }
        }
      }
    }
    if (!note.empty()) people << NoteLines(note) << flush;
    // The callback changes the counters by reference, so they are final only once this call has
    // returned.
    computer::CleanComputer(
        parts->system, parts->kept, check.picture, chosen, [&](const computer::CleanStep& step) {
          const ComputerFinding& finding = *step.finding;
          if (step.done) {
            ++removed;
            people << "The worm's " << TerminalSafe(finding.shown) << ": "
                   << DoneVerb(finding.kind);
            if (!step.keptId.empty()) {
              people << " (a copy is kept as " << step.keptId << ")";
            }
            people << ".\n" << flush;
          } else {
            ++failed;
            people << "Left " << TerminalSafe(finding.shown) << ": " << TerminalSafe(step.reason)
                   << "\n"
                   << flush;
          }
          if (parsed->json) {
            WriteLine(out, ActionJson(finding, step.done ? DoneVerb(finding.kind) : "failed",
                                      step.keptId, step.reason));
          }
        });
  }
  // Told even when nothing was found, so that the result is not taken to cover what could not be
  // read. It does not alter the exit status.
  const std::string unread = computer::UnreadNote(check.picture.unread);
  if (!unread.empty()) people << NoteLines(unread) << flush;
  const int status = findings.empty()             ? kExitClean
                     : (failed == 0 && left == 0) ? kExitAllDealt
                                                  : kExitThreatsLeft;
  // Comes last and repeats the status the function returns, so a reader of the stream can tell a
  // finished run from one cut short.
  if (parsed->json) {
    json summary = Object("summary");
    summary["counts"] = {
        {"found", findings.size()}, {"removed", removed}, {"failed", failed}, {"left", left}};
    summary["exit_status"] = status;
    WriteLine(out, summary);
  }
  return status;
}

}  // namespace dw::app::cli
