/*
 * Picks title and text by a finding's kind: removals get the high-risk wording, everything else is
 * offered to be shown again.
 */
#include "scan/worm_questions.h"

#include "scan/blank_names.h"
#include "scan/escaped_text.h"
#include "scan/threat_rules.h"

namespace dw::scan {

WormQuestion QuestionFor(const Finding& finding) {
  const std::string name = "<" + EscapedText(FindingPath(finding)) + ">";
  switch (finding.kind) {
    case FindingKind::kWormShortcut:
      return {kFolderTitle, HighRiskQuestion("Worm shortcut " + name)};
    case FindingKind::kWormPayload:
      return {kFolderTitle, HighRiskQuestion("Worm payload " + name)};
    case FindingKind::kBlankFolder:
      // A blank name would print as nothing, so this question shows BlankNameText instead of the
      // path.
      return {kRevealTitle, "A hidden folder with a blank name <" + BlankNameText(finding.name) +
                                "> was found, make it visible again as \"" +
                                EscapedText(finding.newName) + "\" ?"};
    // Listed rather than left to a default, so compilers can warn about a new kind.
    case FindingKind::kHiddenTwin:
    case FindingKind::kOpenedByWorm:
    case FindingKind::kHiddenSystemFolder:
    case FindingKind::kHiddenDocument:
      break;
  }
  return {kRevealTitle, name + " was hidden by a worm, make it visible again ?"};
}

}  // namespace dw::scan
