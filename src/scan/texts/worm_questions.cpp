/*
 * Words the question for one finding, preferring the head in the kind's table row and otherwise
 * offering to make the entry visible again.
 */
#include "scan/texts/worm_questions.h"

#include "scan/readers/blank_names.h"
#include "scan/rules/finding_kinds.h"
#include "scan/rules/threat_rules.h"
#include "scan/texts/escaped_text.h"

namespace dw::scan {

WormQuestion QuestionFor(const Finding& finding) {
  const std::string name = "<" + EscapedText(FindingPath(finding)) + ">";
  const FindingKindRow& row = RowOf(finding.kind);
  if (row.questionHead != nullptr) return {kFolderTitle, HighRiskQuestion(row.questionHead + name)};
  // The question quotes finding.newName, so a blank-folder finding must already carry its proposed
  // name when it gets here.
  if (finding.kind == FindingKind::kBlankFolder) {
    return {kRevealTitle, "A hidden folder with a blank name <" + BlankNameText(finding.name) +
                              "> was found, make it visible again as \"" +
                              EscapedText(finding.newName) + "\" ?"};
  }
  return {kRevealTitle, name + " was hidden by a worm, make it visible again ?"};
}

}  // namespace dw::scan
