/*
 * Turns the events of a scan into structured journal entries and hands them to a sink. Each action
 * other than leaving an entry alone is sent as it happens, and the ids of kept copies are gathered
 * along the way. The end of the scan sends one closing entry with the totals and those ids, then
 * starts the gathering afresh, so one object can serve scan after scan as long as their events do
 * not mix.
 */
#include "app/cli/journal_report.h"

#include <exception>

namespace dw::app::cli {

namespace {

// syslog priorities: what was done is a notice, what stayed or failed a warning.
constexpr const char* kNotice = "5";
constexpr const char* kWarning = "4";

// The fields every entry starts with; callers append their own after them. The message is taken by
// value so that it can be moved into the list.
JournalFields Common(const char* messageId, std::string message, const char* priority) {
  return {{"MESSAGE_ID", messageId},
          {"MESSAGE", std::move(message)},
          {"PRIORITY", priority},
          {"SYSLOG_IDENTIFIER", "drivewarden-scan"}};
}

}  // namespace

// Stops a sink's exception here, because logging must not end a scan in the middle of its
// removals. The callback may be empty, in which case the failure passes silently.
void JournalReport::Send(const JournalFields& fields) {
  try {
    sink_.Send(fields);
  } catch (const std::exception& e) {
    if (tell_) tell_(std::string("cannot log to the journal: ") + e.what());
  }
}

void JournalReport::Acted(const platform::ScanAction& action) {
  JournalFields fields;
  switch (action.kind) {
    case platform::ScanActionKind::kDeleted:
      // Remembered for KEPT_IDS in the closing entry.
      if (!action.keptId.empty()) keptIds_.push_back(action.keptId);
      fields = Common(kJournalEntryRemoved, "Removed " + action.shown, kNotice);
      break;
    case platform::ScanActionKind::kMadeVisible:
      fields = Common(kJournalEntryShown, "Made visible " + action.shown, kNotice);
      break;
    // A rename shares the message id of made-visible entries; ACTION and NEW_NAME tell the two
    // apart.
    case platform::ScanActionKind::kRenamed:
      fields = Common(kJournalEntryShown, "Renamed " + action.shown, kNotice);
      break;
    case platform::ScanActionKind::kFailed:
      fields = Common(kJournalActionFailed, "Failed on " + action.shown + ": " + action.reason,
                      kWarning);
      break;
    case platform::ScanActionKind::kLeft:
      return;  // the summary counts what was left
  }
  fields.emplace_back("ACTION", ActionName(action.kind));
  fields.emplace_back("PATH", action.path);
  // Fields without a value are omitted from an action's entry rather than sent empty.
  if (!action.keptId.empty()) fields.emplace_back("KEPT_ID", action.keptId);
  if (!action.newName.empty()) fields.emplace_back("NEW_NAME", action.newName);
  if (!action.reason.empty()) fields.emplace_back("REASON", action.reason);
  Send(fields);
}

void JournalReport::Finished(const ScanSummary& summary) {
  const scan::ScanOutcome& outcome = summary.outcome;
  const int found = outcome.found + outcome.offeredVisible;
  // With 3 found, 2 offered to be made visible, 3 removed and 1 revealed, found is 5 and left is
  // 1, which makes the entry a warning.
  const int left = found - outcome.removed - outcome.revealed;
  std::string keptIds;
  for (const std::string& id : keptIds_) keptIds += (keptIds.empty() ? "" : " ") + id;
  // Under --watch the next scan would otherwise list this one's ids again.
  keptIds_.clear();
  JournalFields fields = Common(kJournalScanFinished, summary.history,
                                left > 0 || outcome.failed > 0 ? kWarning : kNotice);
  fields.emplace_back("DRIVE", summary.drive);
  fields.emplace_back("LABEL", summary.label);
  fields.emplace_back("FOUND", std::to_string(found));
  fields.emplace_back("REMOVED", std::to_string(outcome.removed));
  fields.emplace_back("SHOWN", std::to_string(outcome.revealed));
  fields.emplace_back("LEFT", std::to_string(left > 0 ? left : 0));
  fields.emplace_back("FAILED", std::to_string(outcome.failed));
  fields.emplace_back("KEPT_IDS", keptIds);
  fields.emplace_back("EXIT_STATUS", std::to_string(summary.exitStatus));
  Send(fields);
}

}  // namespace dw::app::cli
